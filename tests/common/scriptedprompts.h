#pragma once

#include "support/prompts.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace vqts::testing {

// Prompts for tests: records every box that would have been shown and answers
// from queues. Installs itself for its lifetime.
class ScriptedPrompts final : public Prompts
{
public:
    enum class Kind { Message, Critical, Input, Password, Question, Choice, ErrorReport };

    struct Call
    {
        Kind kind;
        QString text;        // message text, prompt, or failure description
        QString title;       // box title, or the procedure name of an error report
        QString defaultText; // pre-filled answer of an input or password box
        int errorNumber = 0;
    };

    ScriptedPrompts();
    ~ScriptedPrompts() override;
    ScriptedPrompts(const ScriptedPrompts &) = delete;
    ScriptedPrompts &operator=(const ScriptedPrompts &) = delete;

    // Answers, taken from the front. An empty queue answers Abort to error
    // reports and cancels input and password boxes.
    QList<int> errorAnswers;
    QList<std::optional<QString>> inputAnswers;
    QList<std::optional<QString>> passwordAnswers;
    // The answer of password boxes once their queue is empty (by default
    // none: cancelled).
    std::optional<QString> passwordAnswer;
    // An empty queue answers "No" to questions.
    QList<bool> questionAnswers;
    // The index chosen in choice boxes; an empty queue closes them (their
    // escape choice).
    QList<int> choiceAnswers;

    // Called after each call is recorded (for instance to look at a window
    // while a box would be open).
    std::function<void(const Call &)> onCall;

    QList<Call> calls;

    QList<Call> callsOf(Kind kind) const;
    // Texts of the message boxes (plain and critical), in order.
    QStringList messages() const;
    // Procedure names passed to the error report, in order.
    QStringList reportedProcedures() const;

    void message(const QString &text, const QString &title) override;
    void critical(const QString &text, const QString &title) override;
    std::optional<QString> input(const QString &prompt, const QString &title,
                                 const QString &defaultText) override;
    std::optional<QString> password(const QString &prompt, const QString &title, const QString &filled) override;
    bool question(const QString &text, const QString &title) override;
    int choice(const QString &text, const QString &title, const QStringList &choices, int defaultIndex,
               int escapeIndex) override;
    int errorReport(const Failure &failure, const QString &procedure) override;

private:
    void record(Call call);
};

} // namespace vqts::testing
