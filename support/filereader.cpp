#include "support/filereader.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vqts {

namespace {

// An open descriptor, closed when it goes out of scope.
class Descriptor
{
public:
    explicit Descriptor(int fd) : m_fd(fd) {}
    ~Descriptor()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Descriptor(const Descriptor &) = delete;
    Descriptor &operator=(const Descriptor &) = delete;
    int get() const { return m_fd; }

private:
    int m_fd;
};

FileStatus statusOfOpenError(int error)
{
    switch (error) {
    case ENOENT:
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
        return FileStatus::Missing;
    case ENXIO:  // a socket, or a device without its driver
    case ENODEV:
    case EISDIR:
        return FileStatus::NotOrdinary;
    default:
        return FileStatus::Unreadable;
    }
}

// Opens `path` for reading without blocking and checks the descriptor itself.
FileStatus openOrdinary(const QString &path, int &fd)
{
    fd = -1;
    if (path.isEmpty() || path.contains(QChar(u'\0')))
        return FileStatus::Missing;
    const QByteArray name = QFile::encodeName(path);
    int opened;
    do {
        opened = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    } while (opened < 0 && errno == EINTR);
    if (opened < 0)
        return statusOfOpenError(errno);
    struct stat info {};
    if (::fstat(opened, &info) != 0) {
        ::close(opened);
        return FileStatus::Unreadable;
    }
    if (!S_ISREG(info.st_mode)) {
        ::close(opened);
        return FileStatus::NotOrdinary;
    }
    // Reads from an ordinary file block no more than the disk does.
    const int flags = ::fcntl(opened, F_GETFL);
    if (flags != -1)
        ::fcntl(opened, F_SETFL, flags & ~O_NONBLOCK);
    fd = opened;
    return FileStatus::Read;
}

} // namespace

FileContents readOrdinaryFile(const QString &path, qint64 cap)
{
    FileContents contents;
    int fd = -1;
    contents.status = openOrdinary(path, fd);
    if (contents.status != FileStatus::Read)
        return contents;
    const Descriptor file(fd);

    // One byte beyond the cap tells a file that is too large; the size that
    // fstat gives is not trusted (files under /proc report 0).
    const qint64 wanted = qMax<qint64>(cap, 0) + 1;
    QByteArray buffer;
    qint64 filled = 0;
    while (filled < wanted) {
        const qint64 chunk = qMin<qint64>(wanted - filled, 64 * 1024);
        buffer.resize(filled + chunk);
        const ssize_t got = ::read(file.get(), buffer.data() + filled, size_t(chunk));
        if (got < 0) {
            if (errno == EINTR)
                continue;
            contents.status = FileStatus::Unreadable;
            return contents;
        }
        if (got == 0)
            break;
        filled += got;
    }
    if (filled == wanted) {
        contents.status = FileStatus::TooLarge;
        --filled;
    }
    buffer.truncate(filled);
    contents.bytes = std::move(buffer);
    return contents;
}

bool canOpenForReading(const QString &path)
{
    int fd = -1;
    if (openOrdinary(path, fd) != FileStatus::Read)
        return false;
    ::close(fd);
    return true;
}

} // namespace vqts
