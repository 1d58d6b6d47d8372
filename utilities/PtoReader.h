#pragma once

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QString>

#include <memory>

class QIODevice;

namespace desklab {

// One record of a version-1 file as the import maps it.
struct PtoRecord
{
    int number = 0; // the record's number in the table, from 1, deleted records counted
    QString grupo;
    QString numP;
    QString puesto;
    QString entidad;
    QDate fecha;       // invalid when the date is empty
    QString preguntas; // one "S", "N" or blank per "P_" field, in field order
};

// Reads a version-1 file: a dBase III table with the fields GRUPO, NUM_P, PUESTO, ENTIDAD,
// FEC_EVALUA and one "P_" field per answer. shapelib's DBF reader does the reading through
// I/O hooks over a QIODevice, so any file name, and bytes held in memory, can be read. The
// header is checked against the file's size first, so a truncated or foreign file is refused
// before any record is read.
class PtoReader
{
public:
    PtoReader();
    ~PtoReader();
    PtoReader(const PtoReader&) = delete;
    PtoReader& operator=(const PtoReader&) = delete;

    bool open(const QString& path, QString* error);
    bool openBytes(const QByteArray& bytes, QString* error);
    void close();

    int recordCount() const; // deleted records included
    int answerFieldCount() const;
    int codePage() const; // the code page the texts are decoded with
    // True when the table's header names its code page; otherwise 850 is assumed until
    // setCodePage() says otherwise.
    bool namesCodePage() const;
    void setCodePage(int codePage);
    // The undecoded bytes of GRUPO, NUM_P, PUESTO and ENTIDAD of record index (from 0); false
    // for a deleted or unreadable record.
    bool rawTexts(int index, QList<QByteArray>* texts);

    enum class Read
    {
        Record,
        Deleted,
        Failed
    };
    // Reads record index (from 0).
    Read read(int index, PtoRecord* record, QString* error);

private:
    struct Private;
    bool openDevice(std::unique_ptr<QIODevice> device, QString* error);
    bool openTable(QString* error);
    void readCodePage();
    bool mapFields(QString* error);
    bool checkRequiredFields(QString* error) const;
    std::unique_ptr<Private> d;
};

} // namespace desklab
