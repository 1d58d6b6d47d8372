// Feeds arbitrary bytes to the version-1 reader as the content of a ".PTO" file and reads
// every record, as the import does. Seeds: tests/data/pto/*.PTO.
#include "utilities/PtoReader.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    desklab::PtoReader reader;
    QString error;
    if (!reader.openBytes(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)),
                          &error)) {
        return 0;
    }
    desklab::PtoRecord record;
    for (int i = 0; i < reader.recordCount(); ++i) {
        reader.read(i, &record, &error);
    }
    return 0;
}
