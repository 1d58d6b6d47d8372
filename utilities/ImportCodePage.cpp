#include "utilities/ImportCodePage.h"

#include "utilities/CodePage.h"
#include "utilities/PtoReader.h"

namespace desklab::ImportCodePage {

namespace {

// Letters that Spanish, and the other languages of Spain, write.
const QString SpanishLetters = QStringLiteral("áéíóúüñçàèòïÁÉÍÓÚÜÑÇÀÈÒÏºª·€");

struct Score
{
    int good = 0; // characters beyond ASCII that read as Spanish
    int bad = 0;  // characters beyond ASCII that do not

    bool plausible() const { return good > 0 && bad == 0; }
};

bool isAsciiLetter(QChar c)
{
    return c.unicode() < 0x80 && c.isLetter();
}

// One character beyond ASCII at position i of text.
bool readsAsSpanish(const QString& text, qsizetype i)
{
    const QChar c = text[i];
    const QChar before = i > 0 ? text[i - 1] : QChar(' ');
    const QChar after = i + 1 < text.size() ? text[i + 1] : QChar(' ');
    if (c == QChar(0xBF) || c == QChar(0xA1)) { // ¿ and ¡ open a sentence or a word
        return !before.isLetterOrNumber();
    }
    if (!SpanishLetters.contains(c)) {
        return false;
    }
    if (!c.isLetter()) {
        return true;
    }
    // A small letter before a capital at the start of a word ("éLTIMO"), or a capital after a
    // small letter ("CafÚ"), is a letter of the other code page.
    if (c.isLower() && isAsciiLetter(after) && after.isUpper() &&
        (!before.isLetter() || before.isUpper())) {
        return false;
    }
    return !(c.isUpper() && isAsciiLetter(before) && before.isLower());
}

Score score(const QByteArrayList& texts, int codePage)
{
    Score s;
    for (const QByteArray& bytes : texts) {
        QString text;
        CodePage::decode(bytes, codePage, &text);
        for (qsizetype i = 0; i < text.size(); ++i) {
            if (text[i].unicode() < 0x80) {
                continue;
            }
            ++(readsAsSpanish(text, i) ? s.good : s.bad);
        }
    }
    return s;
}

} // namespace

Guess guess(const QByteArrayList& texts)
{
    const Score dos = score(texts, 850);
    const Score windows = score(texts, 1252);
    Guess g;
    if (dos.good == 0 && dos.bad == 0) {
        return g; // plain ASCII: every code page reads the same
    }
    if (dos.plausible() != windows.plausible()) {
        g.codePage = windows.plausible() ? 1252 : 850;
        return g;
    }
    g.ambiguous = true;
    g.codePage =
        windows.bad < dos.bad || (windows.bad == dos.bad && windows.good > dos.good) ? 1252 : 850;
    return g;
}

Guess guess(PtoReader& reader, int records)
{
    QByteArrayList texts;
    QList<QByteArray> fields;
    const int n = std::min(records, reader.recordCount());
    for (int i = 0; i < n; ++i) {
        if (reader.rawTexts(i, &fields)) {
            texts << fields;
        }
    }
    return guess(texts);
}

bool apply(PtoReader& reader, int requested, QString* error)
{
    if (requested != Automatic) {
        reader.setCodePage(requested);
        return true;
    }
    if (reader.namesCodePage()) {
        return true;
    }
    const Guess g = guess(reader);
    if (g.ambiguous) {
        *error = ambiguousMessage();
        return false;
    }
    reader.setCodePage(g.codePage);
    return true;
}

QStringList firstNames(PtoReader& reader, int count)
{
    QStringList names;
    PtoRecord record;
    QString why;
    for (int i = 0; i < reader.recordCount() && names.size() < count; ++i) {
        if (reader.read(i, &record, &why) != PtoReader::Read::Record) {
            continue;
        }
        names << QStringLiteral("grupo %1, puesto %2: %3")
                     .arg(record.grupo.trimmed(), record.numP.trimmed(), record.puesto.trimmed());
    }
    return names;
}

QString ambiguousMessage()
{
    return QStringLiteral("El archivo no indica su juego de caracteres y sus nombres se pueden "
                          "leer como 850 o como 1252. Elija el juego de caracteres (850 o "
                          "1252) con el que los nombres se lean bien.");
}

} // namespace desklab::ImportCodePage
