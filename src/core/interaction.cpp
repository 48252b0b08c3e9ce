// The current-interaction switch and the non-GUI implementations of the interaction interface.
#include "core/interaction.h"

#include <atomic>

#include "core/protocol.h"

namespace kodex {
namespace {

// The interaction set by setCurrentInteraction, where null means the fallback. It is atomic so it
// can be switched while other threads look it up.
std::atomic<tinteraction*> current{nullptr};

QString answerText(bool answer) {
    return answer ? QStringLiteral("Odpověď: Ano") : QStringLiteral("Odpověď: Ne");
}

}  // namespace

tinteraction& currentInteraction() {
    if (tinteraction* set = current.load()) return *set;
    // Constructed on first use with answer false, so every question it gets is answered No.
    static tstderrinteraction fallback(false);
    return fallback;
}

tinteraction* setCurrentInteraction(tinteraction* interaction) {
    // exchange hands back the old pointer in the same step, and tinteractionscope keeps it to
    // restore later.
    return current.exchange(interaction);
}

void tprotocolinteraction::error(const QString& text) {
    protocol_.line(text);
    protocol_.separator();
}

void tprotocolinteraction::information(const QString& text) {
    protocol_.line(text);
    protocol_.separator();
}

// Nobody is asked: the default button's answer is written and returned.
bool tprotocolinteraction::question(const QString& text, bool yesIsDefault) {
    protocol_.line(text);
    protocol_.line(answerText(yesIsDefault));
    protocol_.separator();
    return yesIsDefault;
}

void tstderrinteraction::print(const QString& caption, const QString& text) {
    QString plain = text;
    // CR LF becomes LF; then the caption, ": " and a final line feed are added, and the whole is
    // written as UTF-8.
    plain.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    const QByteArray bytes = (caption + QLatin1String(": ") + plain + QLatin1Char('\n')).toUtf8();
    std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), out_);
    // Flushed at once so each message appears immediately even when the stream is buffered.
    std::fflush(out_);
}

void tstderrinteraction::error(const QString& text) { print(kErrorCaption, text); }

void tstderrinteraction::information(const QString& text) { print(kInformationCaption, text); }

// The default button is ignored; the answer fixed at construction is printed and returned.
bool tstderrinteraction::question(const QString& text, bool /*yesIsDefault*/) {
    print(kQuestionCaption, text + QLatin1Char('\n') + answerText(answer_));
    return answer_;
}

void tscriptedinteraction::error(const QString& text) {
    records_.push_back({tinteractionkind::error, text});
}

void tscriptedinteraction::information(const QString& text) {
    records_.push_back({tinteractionkind::information, text});
}

bool tscriptedinteraction::question(const QString& text, bool yesIsDefault) {
    // Precedence: a queued answer first, then the default given at construction, then the
    // question's default button.
    bool answer = defaultAnswer_.value_or(yesIsDefault);
    if (!answers_.empty()) {
        answer = answers_.front();
        answers_.pop_front();
    }
    records_.push_back({tinteractionkind::question, text, yesIsDefault, answer});
    return answer;
}

std::vector<QString> tscriptedinteraction::texts(tinteractionkind kind) const {
    std::vector<QString> result;
    for (const tinteractionrecord& record : records_) {
        if (record.kind == kind) result.push_back(record.text);
    }
    return result;
}

}  // namespace kodex
