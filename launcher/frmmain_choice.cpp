// A company chosen in the list: its record, the address resolution and the
// window's busy state while the authorizer is awaited.
#include "launcher/frmmain.h"

#include "support/prompts.h"
#include "support/system.h"
#include "support/text.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QShortcut>
#include <QToolButton>

using namespace Qt::Literals::StringLiterals;

namespace vqts {

namespace {

// Long names show their beginning, not their end.
void setTextFromStart(QLineEdit *box, const QString &text)
{
    // The text is set first and the cursor moved afterwards, because setting the text leaves the
    // cursor at the end, which would scroll a long name to its tail.
    box->setText(text);
    box->setCursorPosition(0);
}

// Why no address was obtained, for the status line; empty when one was.
QString addressProblemText(AddressProblem problem, const QString &pcName)
{
    QString why;
    switch (problem) {
    case AddressProblem::None:
    case AddressProblem::Cancelled: // the user gave up the wait: nothing to tell
        return QString();
    case AddressProblem::NotStarted:
        why = u"no se pudo ejecutar el programa autorizador"_s;
        break;
    case AddressProblem::AuthorizerCrashed:
        why = u"el programa autorizador se interrumpió"_s;
        break;
    case AddressProblem::AuthorizerFailed:
        why = u"el programa autorizador terminó con un error"_s;
        break;
    case AddressProblem::NoAnswer:
        why = u"el programa autorizador no dejó respuesta"_s;
        break;
    case AddressProblem::AnswerUnreadable:
        why = u"no se pudo leer la respuesta del programa autorizador"_s;
        break;
    case AddressProblem::AnswerTooLong:
        why = u"la respuesta del programa autorizador es demasiado larga"_s;
        break;
    case AddressProblem::EmptyAnswer:
        why = u"el programa autorizador respondió en blanco"_s;
        break;
    case AddressProblem::NotAnAddress:
        why = u"el programa autorizador respondió un nombre, no una dirección IP"_s;
        break;
    }
    // Example: pcName " PC01 " and NoAnswer give "...PC remota "PC01": el programa autorizador no
    // dejó respuesta. Elija...".
    return u"No se obtuvo la dirección de la PC remota \"%1\": %2. Elija la empresa otra vez "
           u"para reintentar, o escriba la dirección del servidor."_s
        .arg(text::trimBlanks(pcName), why);
}

// `text` as it fits `label` (word-wrapped): whole, or its beginning and "…".
QString fittedText(const QLabel &label, const QString &text)
{
    const QRect box = label.contentsRect();
    const QFontMetrics metrics = label.fontMetrics();
    const auto fits = [&](const QString &candidate) {
        return metrics.boundingRect(box, Qt::TextWordWrap, candidate).height() <= box.height();
    };
    if (fits(text))
        return text;
    // This binary search finds the longest prefix that still fits with the ellipsis added; it
    // relies on a longer prefix never fitting when a shorter one does not.
    qsizetype low = 0, high = text.size();
    while (low < high) {
        // Rounding up keeps middle above low, so setting low = middle always makes progress; with
        // low 0 and high 10, middle is 5.
        const qsizetype middle = (low + high + 1) / 2;
        if (fits(text.first(middle) + u'…'))
            low = middle;
        else
            high = middle - 1;
    }
    // If not even one character fits, low stays 0 and only "…" is shown; trimmed() drops a space
    // that would sit before the ellipsis.
    return text.first(low).trimmed() + u'…';
}

} // namespace

void frmMain::CmbEmpresas_Click()
{
    // An earlier company's status or problem is cleared before anything else.
    showStatus(QString());
    const QString name = text::trimBlanks(c.CmbEmpresas->currentText());
    if (name.isEmpty()) {
        c.TxtRegNombre->clear();
        c.TxtRemota->clear();
        return;
    }

    // Left blank so find fills in the default path; the messages below then name the file that was
    // actually read.
    QString path;
    const CompanyLookup lookup = m_companies.find(name, f.Reg, path);
    if (lookup.file != FileStatus::Read) {
        // find left f.Reg as it was on failure, so it is emptied here instead.
        clearChoice();
        showMessage(companiesFileProblem(lookup.file, path)
                    + u"\r\n\r\nNo se cargaron los datos de la empresa \"%1\"."_s.arg(name));
        return;
    }
    if (!lookup.found) {
        clearChoice();
        showMessage(u"La empresa \"%1\" ya no figura en el archivo de empresas registradas:\r\n"
                    u"%2\r\n\r\nElija otra empresa, o cierre y vuelva a abrir el programa para "
                    u"actualizar la lista."_s.arg(name, path));
        return;
    }

    // The box shows only the part before the slash; the address after the slash reaches txtServer
    // later, in addressResolved.
    setTextFromStart(c.TxtRemota, textBeforeSlash(f.Reg.RegRemota));
    setTextFromStart(c.txtUserName, sys::userName());
    // With no size chosen yet, the first fixed size is proposed.
    if (c.cboRes->currentText().isEmpty())
        c.cboRes->setCurrentText(u"800 x 600"_s);
    setTextFromStart(c.TxtRegNombre, f.Reg.RegNombre);
    // The address follows (addressResolved).
    m_resolver.start(f.Reg.RegRemota, f.Reg.RegNombre);
}

void frmMain::addressResolved(const QString &remote)
{
    // The whole "name/address" answer is kept; the session code later compares the part before the
    // slash with it.
    f.Reg.RegRemota = remote;
    const QString pcName = textBeforeSlash(remote);
    setTextFromStart(c.txtServer, textAfterSlash(remote));
    // Not starting the authorizer at all gets a message box as well as the status line, since the
    // user has to act on it.
    if (m_resolver.lastProblem() == AddressProblem::NotStarted) {
        showMessage(u"No se pudo ejecutar el programa autorizador:\r\n%1\r\n\r\n"
                    u"No se obtuvo la dirección de la PC remota \"%2\". Compruebe que el "
                    u"programa esté en la carpeta de la aplicación y se pueda ejecutar."_s
                        .arg(AddressResolver::authorizerProgram(), text::trimBlanks(pcName)));
    }
    showStatus(addressProblemText(m_resolver.lastProblem(), pcName));
    // The flag is cleared before connectAgain, so one wait triggers only one reconnection.
    if (std::exchange(m_connectWhenResolved, false))
        connectAgain();
}

// A choice that found no record leaves nothing of an earlier company behind.
void frmMain::clearChoice()
{
    f.Reg = EmpresaRemota();
    c.TxtRegNombre->clear();
    c.TxtRemota->clear();
    c.txtServer->clear();
}

void frmMain::showStatus(const QString &status)
{
    // An empty status falls back to the demo note; when both are empty, Label5 shows instead of
    // the status line.
    const QString &text = status.isEmpty() ? m_demoNote : status;
    c.lblEstado->setText(fittedText(*c.lblEstado, text));
    // The whole text, also when the line shows only its beginning.
    c.lblEstado->setToolTip(text);
    c.lblEstado->setVisible(!text.isEmpty());
    c.Label5->setVisible(text.isEmpty());
}

void frmMain::setBusy(bool busy, const QString &pcName)
{
    if (busy) {
        // Remembered because disabling the list and the button below may move the focus; the
        // QPointer turns null if that widget is deleted, which the check at the end guards
        // against.
        m_focusBeforeWait = focusWidget();
        // Override cursors stack, so each busy call has to be matched by one not-busy call to
        // restore the cursor.
        QApplication::setOverrideCursor(Qt::WaitCursor);
        showStatus(u"Obteniendo la dirección de la PC remota \"%1\"... (Esc para cancelar)"_s.arg(
            text::trimBlanks(pcName)));
    } else {
        QApplication::restoreOverrideCursor();
        showStatus(QString());
    }
    c.CmbEmpresas->setEnabled(!busy);
    c.cmdGo->setEnabled(!busy);
    // Esc cancels only while the authorizer is being awaited.
    m_cancelShortcut->setEnabled(busy);
    if (!busy && m_focusBeforeWait)
        m_focusBeforeWait->setFocus();
}

} // namespace vqts
