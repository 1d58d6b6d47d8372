#include "answers/KeyFile.h"

#include <QFile>
#include <QRandomGenerator>
#include <QSaveFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace desklab::MODKEY {

namespace {

constexpr quint8 Marker = 0xD7;

// Code points of the bytes 0x80 to 0x9F. The five bytes that Windows-1252 leaves undefined
// map to the C1 control characters of the same value, as Windows itself maps them, so every
// byte has a character and back.
constexpr char16_t High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

std::optional<quint8> encodeChar(char16_t c)
{
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) {
        return quint8(c);
    }
    for (int i = 0; i < 32; ++i) {
        if (High[i] == c) {
            return quint8(0x80 + i);
        }
    }
    return std::nullopt;
}

quint8 rotateRight(quint8 b) { return quint8((b >> 1) | ((b & 1) << 7)); }
quint8 rotateLeft(quint8 b) { return quint8((b << 1) | (b >> 7)); }

} // namespace

QString keyFilePath(const QString& answersPath)
{
    return answersPath.left(std::max<qsizetype>(0, answersPath.size() - 4)) +
           QStringLiteral(".key");
}

std::optional<QByteArray> toWindows1252(const QString& text)
{
    QByteArray bytes;
    bytes.reserve(text.size());
    for (QChar c : text) {
        const auto b = encodeChar(c.unicode());
        if (!b) {
            return std::nullopt;
        }
        bytes.append(char(*b));
    }
    return bytes;
}

QString fromWindows1252(const QByteArray& bytes)
{
    QString text;
    text.reserve(bytes.size());
    for (char ch : bytes) {
        const quint8 b = quint8(ch);
        text.append(b >= 0x80 && b < 0xA0 ? QChar(High[b - 0x80]) : QChar(b));
    }
    return text;
}

std::optional<QByteArray> ScrambleKey(const QString& password, const QByteArray& filler)
{
    const auto chars = toWindows1252(password);
    if (!chars || chars->size() > MaxPasswordLength) {
        return std::nullopt;
    }
    constexpr int N = KeyLength - 1;
    quint8 b[KeyLength];
    for (int i = 2; i <= N; ++i) {
        b[i] = i - 2 < filler.size() ? quint8(filler.at(i - 2)) : 0;
    }
    const int length = int(chars->size());
    b[0] = Marker;
    b[1] = quint8(length);
    for (int i = 1; i <= length; ++i) {
        b[i + 1] = quint8(chars->at(i - 1));
    }
    for (int i = 1; i <= N - 1; ++i) {
        b[i] ^= b[i + 1];
    }
    b[N] ^= b[1];
    b[0] ^= b[N];
    QByteArray out(KeyLength, '\0');
    for (int i = 0; i <= N; ++i) {
        out[i] = char(rotateRight(b[i]));
    }
    return out;
}

std::optional<QByteArray> ScrambleKey(const QString& password)
{
    QByteArray filler(KeyLength - 2, '\0');
    for (char& c : filler) {
        c = char(QRandomGenerator::global()->bounded(256));
    }
    return ScrambleKey(password, filler);
}

std::optional<QString> UnscrambleKey(const QByteArray& bytes)
{
    const int m = int(bytes.size());
    if (m < 3 || m > MaxReadLength) {
        return std::nullopt;
    }
    const int n = m - 1;
    QByteArray b(m, '\0');
    for (int i = 0; i < m; ++i) {
        b[i] = char(rotateLeft(quint8(bytes[i])));
    }
    b[0] = char(b[0] ^ b[n]);
    b[n] = char(b[n] ^ b[1]);
    for (int j = n - 1; j >= 1; --j) {
        b[j] = char(b[j] ^ b[j + 1]);
    }
    if (quint8(b[0]) != Marker) {
        return std::nullopt;
    }
    const int length = quint8(b[1]);
    if (length > n - 1) {
        return std::nullopt;
    }
    return fromWindows1252(b.mid(2, length));
}

bool WriteKeyFile(const QString& path, const QString& password)
{
    const auto key = ScrambleKey(password);
    if (!key) {
        return false;
    }
    QSaveFile file(path);
    // Unbuffered, so that a failing write (a full disk) is seen here: a write that fails
    // only when the buffer is flushed at commit is not reported, and an empty key file
    // would take the place of the old one.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        return false;
    }
    if (file.write(*key) != key->size()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

std::optional<QString> ReadKeyFile(const QString& path)
{
    // Opened without blocking and read only when it is a regular file: a pipe or a device in
    // its place must not hang the reader.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        return std::nullopt;
    }
    struct stat st;
    QByteArray bytes;
    bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    if (ok) {
        bytes.resize(MaxReadLength);
        qsizetype got = 0;
        while (got < MaxReadLength) {
            const ssize_t n = ::read(fd, bytes.data() + got, size_t(MaxReadLength - got));
            if (n < 0 && errno == EINTR) {
                continue;
            }
            if (n < 0) {
                ok = false;
            }
            if (n <= 0) {
                break;
            }
            got += n;
        }
        bytes.truncate(got);
    }
    ::close(fd);
    if (!ok) {
        return std::nullopt;
    }
    return UnscrambleKey(bytes);
}

bool hasEdgeBlank(const QString& password)
{
    return !password.isEmpty() && (password.front().isSpace() || password.back().isSpace());
}

QString edgeBlankMessage()
{
    return QStringLiteral("La contraseña no puede empezar ni terminar con un espacio en blanco. "
                          "Escríbala sin espacios al principio ni al final.");
}

} // namespace desklab::MODKEY
