// The one way engines talk to the user: report an error, report a result, ask a yes/no
// question.
//
// The GUI answers with message boxes, test mode with the protocol, kodex-cli with standard
// error and stated answers, and tests with a scripted responder that records every text. Code
// that needs the user calls currentInteraction() and never knows which one it got.
#pragma once

#include <QString>
#include <cstdio>
#include <deque>
#include <optional>
#include <vector>

namespace kodex {

class tprotocol;

class tinteraction {
  public:
    static inline const QString kErrorCaption = QStringLiteral("Chyba");
    static inline const QString kInformationCaption = QStringLiteral("Informace");
    static inline const QString kQuestionCaption = QStringLiteral("Dotaz");

    virtual ~tinteraction() = default;
    // Tells the user that something failed.
    virtual void error(const QString& text) = 0;
    // Tells the user a result.
    virtual void information(const QString& text) = 0;
    // Asks a yes/no question; returns true for Yes. yesIsDefault says which answer a plain
    // Enter (the default button) gives.
    virtual bool question(const QString& text, bool yesIsDefault) = 0;
};

// The interaction in use. Until one is set, a standard-error interaction that answers every
// question No is used, so that a forgotten set-up never blocks and never agrees to anything.
tinteraction& currentInteraction();
// Makes interaction the current one (nullptr returns to the fallback); the caller keeps
// ownership and must keep it alive while it is current. Returns the previous one (nullptr when
// it was the fallback).
tinteraction* setCurrentInteraction(tinteraction* interaction);

// Makes an interaction current for the lifetime of the guard, then restores the previous one.
class tinteractionscope {
  public:
    explicit tinteractionscope(tinteraction& interaction)
        : previous_(setCurrentInteraction(&interaction)) {}
    ~tinteractionscope() { setCurrentInteraction(previous_); }
    tinteractionscope(const tinteractionscope&) = delete;
    tinteractionscope& operator=(const tinteractionscope&) = delete;

  private:
    tinteraction* previous_;
};

// Test mode: nothing is shown, everything goes to the protocol. An error is its text as a line
// followed by a separator. Information is written the same way. A question is written as a
// line, answered with its default button, and the answer ("Odpověď: Ano" / "Odpověď: Ne") is
// written before the separator, so the protocol shows what the run decided.
class tprotocolinteraction : public tinteraction {
  public:
    explicit tprotocolinteraction(tprotocol& protocol) : protocol_(protocol) {}
    void error(const QString& text) override;
    void information(const QString& text) override;
    bool question(const QString& text, bool yesIsDefault) override;

  private:
    tprotocol& protocol_;
};

// kodex-cli: "Chyba: text", "Informace: text" and "Dotaz: text" on standard error (CR LF in
// texts becomes a plain line break). Every question gets the answer given at construction,
// which is printed after it as "Odpověď: Ano" or "Odpověď: Ne".
class tstderrinteraction : public tinteraction {
  public:
    explicit tstderrinteraction(bool answer, std::FILE* out = stderr)
        : answer_(answer), out_(out) {}
    void error(const QString& text) override;
    void information(const QString& text) override;
    bool question(const QString& text, bool yesIsDefault) override;

  private:
    void print(const QString& caption, const QString& text);
    bool answer_;
    std::FILE* out_;
};

enum class tinteractionkind { error, information, question };

struct tinteractionrecord {
    tinteractionkind kind;
    QString text;
    bool yesIsDefault = false;  // questions only
    bool answer = false;        // questions only: what was answered
};

// Tests: shows nothing, records every call, and answers questions from a queue. When the
// queue is empty, questions get the default answer given at construction, or their default
// button when none was given.
class tscriptedinteraction : public tinteraction {
  public:
    explicit tscriptedinteraction(std::optional<bool> defaultAnswer = std::nullopt)
        : defaultAnswer_(defaultAnswer) {}
    void error(const QString& text) override;
    void information(const QString& text) override;
    bool question(const QString& text, bool yesIsDefault) override;

    // Queues the answer to the next unanswered question.
    void pushAnswer(bool answer) { answers_.push_back(answer); }
    void setDefaultAnswer(std::optional<bool> answer) { defaultAnswer_ = answer; }

    const std::vector<tinteractionrecord>& records() const { return records_; }
    // The texts of the recorded calls of one kind, in order.
    std::vector<QString> texts(tinteractionkind kind) const;
    void clear() { records_.clear(); }

  private:
    std::optional<bool> defaultAnswer_;
    std::deque<bool> answers_;
    std::vector<tinteractionrecord> records_;
};

}  // namespace kodex
