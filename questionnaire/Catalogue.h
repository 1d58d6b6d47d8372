#pragma once

#include "platform/db/DbError.h"
#include "questionnaire/CatalogueItem.h"

#include <QVector>

namespace desklab {

// The five sections of the questionnaire: answer positions and the item numbers the go-to
// dialog accepts.
struct Section
{
    int number;
    QString commandKey;
    QString name;
    int firstPosition;
    int lastPosition;
    int firstNumber;
    int lastNumber;
};

// The read-only question catalogue "DESKLAB.pre" in the data folder. Every reader opens it,
// reads what it needs and closes it again.
namespace Catalogue {

QString path();
const QVector<Section>& sections();
const Section& section(int number); // 1..5
// The items whose positions lie in [first, last], in position order.
bool read(int first, int last, QVector<CatalogueItem>* items, DbError* error);
bool readAll(QVector<CatalogueItem>* items, DbError* error);
// Same, from a catalogue file at another path (tests, tools).
bool readFrom(const QString& file, int first, int last, QVector<CatalogueItem>* items,
              DbError* error);

} // namespace Catalogue
} // namespace desklab
