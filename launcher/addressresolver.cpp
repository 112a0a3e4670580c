#include "launcher/addressresolver.h"

#include "launcher/bases.h"
#include "support/ansifile.h"
#include "support/childprocess.h"
#include "support/prompts.h"
#include "support/steps.h"
#include "support/system.h"
#include "support/text.h"

#include <QEventLoop>
#include <QProcess>

#include <utility>

using namespace Qt::Literals::StringLiterals;

namespace vqts {

QString authorizerArgument(const QString &pcName, const QString &database)
{
    return u"2"_s + text::trimBlanks(pcName) + u'-' + text::trimBlanks(database);
}

QString temporaryFolder()
{
    QString folder = text::trimBlanks(sys::environmentIgnoringCase(u"temp"_s));
    if (folder.isEmpty())
        folder = text::trimBlanks(sys::applicationFolder());
    return text::folder(folder);
}

QString answerFilePath(const QString &pcName, const QString &database)
{
    return temporaryFolder() + u"VQ_"_s + pcName + u'-' + database + u".tmp"_s;
}

AnswerFile readAnswerFile(const QString &path)
{
    const AnsiText contents = readAnsiFile(path, AnswerFileCap);
    switch (contents.status) {
    case FileStatus::Missing:
        return {AddressProblem::NoAnswer, std::nullopt};
    case FileStatus::NotOrdinary:
    case FileStatus::Unreadable:
        return {AddressProblem::AnswerUnreadable, std::nullopt};
    case FileStatus::TooLarge:
        // Only a first line that ends within what was read is whole.
        if (!contents.text.contains(u'\n'))
            return {AddressProblem::AnswerTooLong, std::nullopt};
        break;
    case FileStatus::Read:
        break;
    }
    const QStringList lines = splitLines(contents.text);
    if (lines.isEmpty())
        return {AddressProblem::None, std::nullopt};
    return {AddressProblem::None, lines.first()};
}

QString textUpTo(const QString &text, const QString &separator)
{
    qsizetype end = 0;
    while (end < text.size() && !text::equalsIgnoreCase(QStringView(text).sliced(end, 1), separator))
        ++end;
    return text::trimBlanks(QStringView(text).first(end));
}

bool isUsableAddress(const QString &address)
{
    return text::leadingNumber(textUpTo(address, u"."_s)) > 0;
}

struct AddressResolver::Wait
{
    QProcess *process;
    bool cancelled = false;
};

AddressResolver::AddressResolver(Registry registry, QObject *parent)
    : QObject(parent), m_registry(std::move(registry))
{
}

AddressResolver::~AddressResolver() = default;

QString AddressResolver::resolve(QString &remote, const QString &database)
{
    if (!remote.contains(u'/')) {
        m_lastProblem = AddressProblem::None;
        return remote;
    }
    const QString pc = textBeforeSlash(remote);
    runAuthorizer(database, pc);
    remote = pc + u'/' + m_lastAddress;
    return textAfterSlash(remote);
}

void AddressResolver::runAuthorizer(const QString &database, const QString &pcName)
{
    // A company never inherits the address of the one resolved before it.
    m_lastAddress.clear();
    const QString program = text::folder(sys::applicationFolder()) + u"VQAUTORIZAR.EXE"_s;
    switch (start(program, authorizerArgument(pcName, database), pcName)) {
    case Outcome::NotStarted:
        m_lastProblem = AddressProblem::NotStarted;
        showMessage(u"No se pudo ejecutar el programa autorizador:\r\n%1\r\n\r\n"
                    u"No se obtuvo la dirección de la PC remota \"%2\". Compruebe que el "
                    u"programa esté en la carpeta de la aplicación y se pueda ejecutar."_s
                        .arg(program, text::trimBlanks(pcName)));
        return;
    case Outcome::Cancelled:
        m_lastProblem = AddressProblem::Cancelled;
        return;
    // A program that failed may have left the answer of an earlier run
    // behind: it is not taken for this one's.
    case Outcome::Crashed:
        m_lastProblem = AddressProblem::AuthorizerCrashed;
        return;
    case Outcome::Failed:
        m_lastProblem = AddressProblem::AuthorizerFailed;
        return;
    case Outcome::Answered:
        readAnswer(m_lastAddress, pcName, database);
        return;
    }
}

AddressResolver::Outcome AddressResolver::start(const QString &program, const QString &argument,
                                                const QString &pcName)
{
    QProcess process;
    process.setProgram(program);
    process.setArguments({argument});
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    process.setStandardInputFile(QProcess::nullDevice());
    // Should the launcher end in any way during the wait, the program ends too.
    endWithParent(process);
    process.start();
    if (!process.waitForStarted())
        return Outcome::NotStarted;

    // The wait runs the window's events and sleeps until the program ends.
    Wait wait{&process};
    Wait *const outer = std::exchange(m_wait, &wait);
    QEventLoop loop;
    connect(&process, &QProcess::finished, &loop, &QEventLoop::quit);
    Q_EMIT waitStarted(pcName);
    if (process.state() != QProcess::NotRunning)
        loop.exec();
    if (process.state() != QProcess::NotRunning) {
        // The application is quitting: give up the wait.
        wait.cancelled = true;
        process.kill();
        process.waitForFinished();
    }
    m_wait = outer;
    Q_EMIT waitEnded();
    if (wait.cancelled)
        return Outcome::Cancelled;
    if (process.exitStatus() != QProcess::NormalExit)
        return Outcome::Crashed;
    return process.exitCode() == 0 ? Outcome::Answered : Outcome::Failed;
}

qint64 AddressResolver::authorizerProcessId() const
{
    return m_wait ? m_wait->process->processId() : 0;
}

void AddressResolver::cancelWait()
{
    if (!m_wait)
        return;
    m_wait->cancelled = true;
    m_wait->process->kill();
}

void AddressResolver::readAnswer(QString &address, const QString &pcName, const QString &database)
{
    Steps steps = Steps::continueOnError();
    AddressProblem fileProblem = AddressProblem::None;
    QString path;
    steps([&] { path = answerFilePath(pcName, database); });
    steps([&] {
        AnswerFile answer = readAnswerFile(path);
        fileProblem = answer.problem;
        if (answer.line)
            address = std::move(*answer.line);
    });
    steps([&] {
        if (text::isBlank(address)) {
            m_lastProblem = fileProblem != AddressProblem::None ? fileProblem
                                                                : AddressProblem::EmptyAnswer;
            return;
        }
        if (isUsableAddress(address)) {
            m_lastProblem = AddressProblem::None;
            registerAlias(address);
        } else {
            m_lastProblem = AddressProblem::NotAnAddress;
            address.clear();
        }
    });
}

void AddressResolver::registerAlias(const QString &address)
{
    const QString key = AliasKey.toString();
    m_registry.createKey(m_registry.rootKey(), key);
    const QString current = text::removeCharacters(
        text::trimBlanks(m_registry.readValue(m_registry.rootKey(), key, address)), u"\r\n\0"_s);
    const QString data = u"DBMSSOCN,"_s + address + u",1433"_s;
    if (text::equalsIgnoreCase(data, current))
        return;
    m_registry.writeValue(m_registry.rootKey(), key, text::trimBlanks(address), data,
                          m_registry.valueType());
}

} // namespace vqts
