// The user interaction of kodex-cli: errors, information and questions printed on the error
// stream with their captions, each question followed by the answer the command gives.
#pragma once

#include <QString>
#include <QTextStream>

#include "core/interaction.h"

namespace kodex::cli {

class tstreaminteraction : public tinteraction {
  public:
    // How questions are answered: always No, or with the question's default button.
    enum class tanswer { no, defaultButton };

    tstreaminteraction(QTextStream& err, tanswer answer) : err_(err), answer_(answer) {}
    void error(const QString& text) override { print(kErrorCaption, text); }
    void information(const QString& text) override { print(kInformationCaption, text); }
    bool question(const QString& text, bool yesIsDefault) override {
        print(kQuestionCaption, text);
        const bool yes = answer_ == tanswer::defaultButton && yesIsDefault;
        err_ << (yes ? "Odpověď: Ano\n" : "Odpověď: Ne\n");
        err_.flush();
        return yes;
    }

  private:
    void print(const QString& caption, const QString& text) {
        QString plain = text;
        plain.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        err_ << caption << ": " << plain.trimmed() << "\n";
        err_.flush();
    }

    QTextStream& err_;
    tanswer answer_;
};

}  // namespace kodex::cli
