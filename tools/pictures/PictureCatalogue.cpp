/*
 * Assembles the full drawing table from the per-section groups, reads the plain-text list of
 * item-picture names, and compares the two. parsePictureList yields upper-case names and
 * tableMatchesList collects every mismatch into one sorted message.
 */
#include "PictureCatalogue.h"

#include <QRegularExpression>
#include <QSet>

namespace desklab::pictures {

PictureEntry itemPicture(const char* name, DrawFunction draw)
{
    return {QString::fromLatin1(name), ItemPictureSize, PictureKind::Item, PictureFormat::Bmp4,
            draw};
}

QList<PictureEntry> allPictures()
{
    QList<PictureEntry> table;
    table << equipmentPictures() << furniturePictures() << environmentPictures()
          << softwarePictures() << organisationPictures() << interfacePictures();
    return table;
}

QStringList parsePictureList(const QString& text)
{
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    QStringList names;
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        const QString trimmed = line.trimmed();
        // Trimming first means leading blanks never give an empty first word. "p40  desk" yields
        // "P40", so the list's case does not matter.
        if (!trimmed.isEmpty() && !trimmed.startsWith(QLatin1Char('#')))
            names << trimmed.section(blanks, 0, 0).toUpper();
    }
    return names;
}

bool tableMatchesList(const QList<PictureEntry>& table, const QStringList& itemNames,
                      QString* error)
{
    QStringList problems;
    QSet<QString> drawn;
    QSet<QString> items;
    for (const PictureEntry& entry : table) {
        // Duplicates are checked over every entry, interface pictures included, not just items.
        if (drawn.contains(entry.name))
            problems << QStringLiteral("%1 is drawn twice").arg(entry.name);
        drawn.insert(entry.name);
        if (entry.kind == PictureKind::Item)
            items.insert(entry.name);
    }
    const QSet<QString> listed(itemNames.cbegin(), itemNames.cend());
    for (const QString& name : itemNames)
        if (!items.contains(name))
            problems << QStringLiteral("%1 is listed but has no drawing").arg(name);
    for (const QString& name : items)
        if (!listed.contains(name))
            problems << QStringLiteral("%1 is drawn but not listed").arg(name);
    // Sorting makes the message independent of QSet iteration order. error must not be null, since
    // it is written even on success.
    problems.sort();
    *error = problems.join(QStringLiteral("; "));
    return problems.isEmpty();
}

} // namespace desklab::pictures
