// The key-file reader on arbitrary bytes: the file as ReadKeyFile meets it, and the
// unscrambling on its own. What it accepts must scramble back to a key that reads the same.
#include "answers/KeyFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>

using namespace desklab;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static QTemporaryDir dir;
    static const QString path = dir.filePath(QStringLiteral("fuzz.key"));
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));

    const auto direct = MODKEY::UnscrambleKey(bytes);
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            abort();
        }
        file.write(bytes);
    }
    const auto read = MODKEY::ReadKeyFile(path);
    // The reader looks at the first 255 bytes only.
    if (bytes.size() <= MODKEY::MaxReadLength && direct != read) {
        abort();
    }
    if (read && read->size() <= MODKEY::MaxPasswordLength) {
        const auto again = MODKEY::ScrambleKey(*read);
        if (!again || MODKEY::UnscrambleKey(*again) != read) {
            abort();
        }
    }
    return 0;
}
