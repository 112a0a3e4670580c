#pragma once

#include "support/failure.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace vqts {

// Title of the application's message boxes: "VQTS".
QString appTitle();

// Everything the program asks of, or tells, the person at the screen goes
// through this interface: message boxes, input boxes and the procedure error
// report. The Qt implementation (qtprompts.h) shows real dialogs; tests install
// a scripted one that answers.
class Prompts
{
public:
    virtual ~Prompts();

    // A message box with a single OK button and no icon.
    virtual void message(const QString &text, const QString &title) = 0;
    // A message box with the critical-stop icon and an OK button.
    virtual void critical(const QString &text, const QString &title) = 0;
    // An input box. nullopt when the person cancelled it.
    virtual std::optional<QString> input(const QString &prompt, const QString &title,
                                         const QString &defaultText) = 0;
    // An input box whose text is hidden, holding `filled` (a remembered
    // password, which the person may keep or change). nullopt when cancelled.
    virtual std::optional<QString> password(const QString &prompt, const QString &title,
                                            const QString &filled) = 0;
    // A question with "Sí" (the default) and "No"; true for "Sí". Without an
    // answer (nobody to ask), false.
    virtual bool question(const QString &text, const QString &title);
    // A warning with a button for each of `choices`, in order, `defaultIndex`
    // the default one; the index of the one chosen. Closed without a choice
    // (Esc), or without anybody to ask: `escapeIndex`.
    virtual int choice(const QString &text, const QString &title, const QStringList &choices, int defaultIndex,
                       int escapeIndex);
    // The procedure error report: shows the failure and the procedure's name
    // with "Anular", "Reintentar" and "Omitir"; answers 3, 4 or 5 (see steps.h).
    virtual int errorReport(const Failure &failure, const QString &procedure) = 0;
};

// The process-wide prompts. Without an installed one, a silent stand-in
// writes messages to stderr, cancels every box and answers Abort.
Prompts &prompts();
// Installs `p` (not owned); nullptr restores the silent stand-in.
void setPrompts(Prompts *p);

// Shorthand for the launcher's message box: OK only, no icon, title "VQTS".
void showMessage(const QString &text);

} // namespace vqts
