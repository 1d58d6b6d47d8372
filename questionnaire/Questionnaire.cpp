#include "questionnaire/Questionnaire.h"

#include "answers/AnswersSession.h"
#include "answers/Observations.h"
#include "platform/Clock.h"
#include "questionnaire/Catalogue.h"
#include "questionnaire/VariablesCuestionario.h"

#include <algorithm>

namespace desklab {

namespace {

const QString AnswersField = QStringLiteral("Preguntas");
const QString DateField = QStringLiteral("FEC_EVALUA");
constexpr int AnswerLength = 90;
// Position of item 42, whose " " or "N" also blanks item 43 at the position after it.
constexpr int Item42Position = 44;

// A deciding item and the dependent items that follow it in position order. The flag,
// addressed by the deciding item's position, says whether the dependent items were shown on
// the last forward pass; a step back onto the last dependent item uses it to pass over them.
struct DependentGroup
{
    QString deciding;
    QString lastDependent;
    int flagPosition;
    int size;
    bool (*asked)(QChar answer);
};

const DependentGroup Groups[] = {
    {QStringLiteral("31"), QStringLiteral("31b"), 31, 2, [](QChar a) { return a == 'S'; }},
    {QStringLiteral("42"), QStringLiteral("43"), 44, 1, [](QChar a) { return a == 'S'; }},
    {QStringLiteral("51"), QStringLiteral("52d"), 56, 4, [](QChar a) { return a != 'N'; }},
    {QStringLiteral("67a"), QStringLiteral("67b"), 75, 1, [](QChar a) { return a != 'S'; }},
};

QString offerText(int section)
{
    return QStringLiteral("¿Desea pasar a la parte de %1?").arg(Catalogue::section(section).name);
}

} // namespace

const QString Questionnaire::NoWorkstationMessage =
    QStringLiteral("Debe tener al menos un puesto para realizar el cuestionario");
const QString Questionnaire::ChangedMessage =
    QStringLiteral("Los datos ya se han modificado, inténtelo de nuevo");
const QString Questionnaire::KeepForConnectionQuestion =
    QStringLiteral("\n\nLas respuestas no se han guardado. ¿Deja el cuestionario abierto para "
                   "guardarlas cuando vuelva la conexión? (No: se cierra sin guardarlas)");
const QString Questionnaire::StartMessage = QStringLiteral("Inicio del cuestionario");
const QString Questionnaire::EndMessage = QStringLiteral("Fin del cuestionario");
const QString Questionnaire::NotFoundMessage = QStringLiteral("Pregunta inexistente");
const QString Questionnaire::RangeMessage =
    QStringLiteral("El número de pregunta no está en el rango de este apartado");
const QString Questionnaire::NumberPrefix = QStringLiteral("Pregunta nº. ");
const QString Questionnaire::TestPatternText = QStringLiteral("6CGXKL1I\n8B3RUV5S\nDOQ2ZHM");

Questionnaire::Questionnaire(AnswersSession& session, VariablesCuestionario& variables, Host& host)
    : m_session(session), m_vars(variables), m_host(host)
{
}

int Questionnaire::section() const
{
    return m_vars.section;
}

const CatalogueItem* Questionnaire::item() const
{
    return m_pos >= 0 && m_pos < m_rows.size() ? &m_rows[m_pos] : nullptr;
}

bool Questionnaire::load(DbError* error)
{
    m_itemNumber = QStringLiteral("1");
    m_answer = QLatin1Char(' ');
    m_entry = Entry::None;
    m_open = readObservations(error) && openSection(error);
    return m_open;
}

// The observations already kept for the workstation, read once when the window opens.
bool Questionnaire::readObservations(DbError* error)
{
    m_grupo = m_session.Workstations.text(QStringLiteral("grupo"));
    m_numP = m_session.Workstations.text(QStringLiteral("num_p"));
    m_givenObservations.clear();
    return Observations::readWorkstation(&m_session.store(), m_grupo, m_numP,
                                         &m_storedObservations, error);
}

// The text of the item the row set stands on: the one given during the visit, else the kept one.
void Questionnaire::showObservation()
{
    const CatalogueItem* row = item();
    const QString key = row ? row->numero.toLower() : QString();
    m_observation = m_givenObservations.contains(key) ? m_givenObservations.value(key)
                                                      : m_storedObservations.value(key);
}

// Writes the observations that differ from the kept ones, all in one transaction; an error
// is shown and nothing of them is written.
bool Questionnaire::storeObservations()
{
    QList<Observation> changed;
    for (auto it = m_givenObservations.cbegin(); it != m_givenObservations.cend(); ++it) {
        if (it.value().trimmed() != m_storedObservations.value(it.key())) {
            changed << Observation{m_grupo, m_numP, it.key(), it.value()};
        }
    }
    if (changed.isEmpty()) {
        return true;
    }
    QString message;
    if (!Observations::store(&m_session.store(), changed, m_session.restrictedUser(), &message,
                             nullptr)) {
        m_host.error(message);
        return false;
    }
    return true;
}

// Opening a section: its rows, the row it is entered at, and the item of that row.
bool Questionnaire::openSection(DbError* error)
{
    if (!readRows(error)) {
        return false;
    }
    enterRows();
    const CatalogueItem& row = *item();
    m_view.noteShown = false;
    m_itemNumber = row.numero;
    m_view.numberLabel = NumberPrefix + row.numero;
    m_view.question = row.pregunta;
    m_view.caption = row.titulo;
    m_view.picture = row.dibujo;
    showObservation();
    m_answer = QLatin1Char(' ');
    if (answerStringIsNull()) {
        return createAnswerString(error);
    }
    m_answer = storedAnswer(row.cuenta);
    m_view.helpContext = row.ayuda;
    showFaces();
    return true;
}

// The section's rows replace the previous ones only once they have been read, so a section
// that cannot be read leaves the questionnaire where it was.
bool Questionnaire::readRows(DbError* error)
{
    QVector<CatalogueItem> rows;
    if (!Catalogue::read(m_vars.firstPosition, m_vars.lastPosition, &rows, error)) {
        return false;
    }
    if (rows.isEmpty()) {
        if (error) {
            error->set(DbError::General,
                       QStringLiteral("El catálogo de preguntas %1 no tiene preguntas entre las "
                                      "posiciones %2 y %3.")
                           .arg(Catalogue::path())
                           .arg(m_vars.firstPosition)
                           .arg(m_vars.lastPosition));
        }
        return false;
    }
    m_rows = std::move(rows);
    return true;
}

void Questionnaire::enterRows()
{
    if (m_entry == Entry::Backward) {
        moveLast();
        backwardSkip();
    } else {
        moveFirst();
    }
    m_entry = Entry::None;
}

// A workstation that has never had an answer string gets one of blanks, committed at once so
// that the stores that follow only replace characters of it.
bool Questionnaire::createAnswerString(DbError* error)
{
    Recordset& ws = m_session.Workstations;
    ws.setValue(AnswersField, QString(AnswerLength, QLatin1Char(' ')));
    m_host.setBusy(true);
    const bool committed = ws.update(error);
    m_host.setBusy(false);
    if (!committed) {
        ws.cancelUpdate();
        return false;
    }
    const Recordset::Bookmark bookmark = ws.bookmark();
    m_host.workstationsChanged();
    ws.setBookmark(bookmark);
    m_view.siFace = QStringLiteral("sisin");
    m_view.noFace = QStringLiteral("nosin");
    return true;
}

void Questionnaire::showFaces()
{
    m_view.siFace = m_answer == 'S' ? QStringLiteral("sicon") : QStringLiteral("sisin");
    m_view.noFace = m_answer == 'N' ? QStringLiteral("nocon") : QStringLiteral("nosin");
}

// A click on an answer already selected takes it back.
void Questionnaire::clickSi()
{
    m_answer = m_answer == 'S' ? QLatin1Char(' ') : QLatin1Char('S');
    showFaces();
}

void Questionnaire::clickNo()
{
    m_answer = m_answer == 'N' ? QLatin1Char(' ') : QLatin1Char('N');
    showFaces();
}

bool Questionnaire::answerStringIsNull() const
{
    return m_session.Workstations.value(AnswersField).isNull();
}

// Anything but "S" and "N", and a position beyond the end of a short string, reads as not
// answered.
QChar Questionnaire::storedAnswer(int position) const
{
    const QString s = m_session.Workstations.text(AnswersField);
    const QChar c = position >= 1 && position <= s.size() ? s.at(position - 1) : QLatin1Char(' ');
    return c == 'S' || c == 'N' ? c : QLatin1Char(' ');
}

// Writes the answer shown at the position of the row the row set stands on, and today's
// date, into the workstation row's edit buffer. The date is written even when the answer did
// not change: moving through the items is evaluating them.
void Questionnaire::store()
{
    const CatalogueItem* row = item();
    if (!row) {
        return;
    }
    const QString key = row->numero.toLower();
    if (m_observation != (m_givenObservations.contains(key) ? m_givenObservations.value(key)
                                                            : m_storedObservations.value(key))) {
        m_givenObservations.insert(key, m_observation);
    }
    const int p = row->cuenta;
    QString s = m_session.Workstations.text(AnswersField);
    if (s.size() < p - 1) {
        s = s.leftJustified(p - 1, QLatin1Char(' ')); // a short string from an old file
    }
    const QString prefix = s.left(p - 1);
    const QString suffix = s.mid(p, AnswerLength);
    // Item 43 depends on item 42: an item 42 answered anything but "S" takes its answer away.
    const QString stored = p == Item42Position && m_answer != 'S'
                               ? prefix + m_answer + QLatin1Char(' ') + suffix.mid(1)
                               : prefix + m_answer + suffix;
    m_session.Workstations.setValue(AnswersField, stored);
    m_session.Workstations.setValue(DateField, Clock::today());
}

void Questionnaire::hidePatternAndNote()
{
    m_view.cornersShown = false;
    m_view.noteShown = false;
    if (m_view.centreShown) {
        m_view.centreShown = false;
        m_view.pictureShown = true;
    }
}

void Questionnaire::showNote(const CatalogueItem& row)
{
    const QString first = row.texto1.value_or(QString());
    if (first.trimmed().isEmpty()) {
        return;
    }
    const QString second = row.texto2.value_or(QString());
    m_view.note = second.trimmed().isEmpty() ? first : first + QLatin1Char(' ') + second;
    m_view.noteShown = true;
}

// The full form (next, previous, go to) shows the note and, for items "2" and "3", the
// character test pattern instead of the picture; the short form (first, last) shows neither.
void Questionnaire::showItem(Form form)
{
    const CatalogueItem* row = item();
    if (!row) {
        return;
    }
    hidePatternAndNote();
    m_itemNumber = row->numero;
    m_view.numberLabel = NumberPrefix + row->numero;
    m_view.question = row->pregunta;
    if (form == Form::Full) {
        showNote(*row);
    }
    m_view.caption = row->titulo;
    showObservation();
    if (answerStringIsNull()) {
        return;
    }
    m_answer = storedAnswer(row->cuenta);
    m_view.helpContext = row->ayuda;
    showFaces();
    if (form == Form::Full && row->numero == QLatin1String("2")) {
        m_view.pictureShown = false;
        m_view.centreShown = true;
    } else if (form == Form::Full && row->numero == QLatin1String("3")) {
        m_view.pictureShown = false;
        m_view.centreShown = true;
        m_view.cornersShown = true;
    } else {
        m_view.picture = row->dibujo;
    }
}

void Questionnaire::move(int rows)
{
    m_pos = std::clamp(m_pos + rows, -1, int(m_rows.size()));
}

// Leaving a deciding item forward: its dependent items are passed over unless its answer
// asks for them, and the flag remembers which it was.
void Questionnaire::forwardSkip()
{
    const CatalogueItem* row = item();
    const QString numero = row ? row->numero.trimmed() : QString();
    for (const DependentGroup& g : Groups) {
        if (numero == g.deciding) {
            const bool asked = g.asked(m_answer);
            m_vars.setBranchFlag(g.flagPosition, asked);
            if (!asked) {
                move(g.size);
            }
        }
    }
}

// Arriving backwards at the last dependent item of a group that was passed over on the last
// forward pass: go on back to its deciding item.
void Questionnaire::backwardSkip()
{
    const CatalogueItem* row = item();
    const QString numero = row ? row->numero.trimmed() : QString();
    for (const DependentGroup& g : Groups) {
        if (numero == g.lastDependent && !m_vars.branchFlag(g.flagPosition)) {
            move(-g.size);
        }
    }
}

void Questionnaire::next()
{
    store();
    forwardSkip();
    move(1);
    m_host.processEvents();
    if (!eof()) {
        showItem(Form::Full);
    } else if (section() == 5) {
        m_host.info(EndMessage);
        moveLast();
    } else {
        offerNext();
    }
    m_host.processEvents();
}

void Questionnaire::previous()
{
    store();
    move(-1);
    if (!bof()) {
        backwardSkip();
        showItem(Form::Full);
    } else if (section() == 1) {
        m_host.info(StartMessage);
        moveFirst();
    } else {
        offerPrevious();
    }
}

void Questionnaire::first()
{
    store();
    moveFirst();
    showItem(Form::Short);
}

// In section 2 the last item, 43, only applies when item 42 is answered "S".
void Questionnaire::last()
{
    store();
    moveLast();
    const QString item42 = m_session.Workstations.text(AnswersField).mid(Item42Position - 1, 1);
    if (section() == 2 && item42 != QLatin1String("S")) {
        move(-1);
    }
    showItem(Form::Short);
}

void Questionnaire::offerNext()
{
    m_entry = Entry::Forward;
    const int target = section() + 1;
    if (m_host.askYesNo(offerText(target)) && changeSection(target)) {
        return;
    }
    if (!findFromFirst(m_itemNumber)) {
        moveLast();
    }
}

void Questionnaire::offerPrevious()
{
    m_entry = Entry::Backward;
    const int target = section() - 1;
    if (m_host.askYesNo(offerText(target)) && changeSection(target)) {
        return;
    }
    if (!findFromFirst(m_itemNumber)) {
        moveFirst();
    }
}

// Opens another section in the entry direction already set. A section whose rows cannot be
// read is reported and the questionnaire stays in the section it was in.
bool Questionnaire::changeSection(int number)
{
    const int first = m_vars.firstPosition;
    const int last = m_vars.lastPosition;
    const int current = m_vars.section;
    m_vars.selectSection(number);
    DbError error;
    if (openSection(&error)) {
        return true;
    }
    m_vars.firstPosition = first;
    m_vars.lastPosition = last;
    m_vars.section = current;
    m_host.error(error.description);
    return false;
}

// Item numbers are found without regard to case: "67B" is item 67b.
bool Questionnaire::findFromFirst(const QString& numero)
{
    for (m_pos = 0; m_pos < m_rows.size(); ++m_pos) {
        if (m_rows[m_pos].numero.compare(numero, Qt::CaseInsensitive) == 0) {
            return true;
        }
    }
    return false;
}

// The go-to keeps the answer given on the item shown, as every other way of leaving an item
// does: it is stored once a number is accepted, before the row set moves. A cancelled dialog
// leaves the item and its answer as they were. The item reached is shown as it is, whatever
// its deciding item says.
void Questionnaire::goTo()
{
    const QString kept = m_itemNumber;
    m_host.runGoToDialog();
    if (m_vars.goToResult == VariablesCuestionario::GoToCancelled) {
        return;
    }
    store();
    if (findFromFirst(m_vars.goToResult)) {
        showItem(Form::Full);
        return;
    }
    m_host.error(NotFoundMessage);
    findFromFirst(kept);
}

int Questionnaire::helpTopic()
{
    if (eof()) {
        moveLast();
    }
    if (bof()) {
        moveFirst();
    }
    const CatalogueItem* row = item();
    return row ? row->ayuda : 0;
}

bool Questionnaire::salir()
{
    store();
    Recordset& ws = m_session.Workstations;
    const Recordset::Bookmark bookmark = ws.bookmark();
    DbError error;
    bool committed = ws.update(&error);
    if (!committed && error.number == DbError::ConnectionLost) {
        return keepForConnection(error);
    }
    committed = committed && m_session.requery(&error);
    if (committed) {
        m_host.workstationsChanged();
        committed = ws.setBookmark(bookmark);
    }
    if (!committed) {
        m_host.error(ChangedMessage);
        reReadWorkstations(ws.hasCurrent() ? ws.bookmark() : bookmark);
    } else {
        committed = storeObservations();
    }
    m_rows.clear();
    m_pos = -1;
    m_open = false;
    return committed;
}

// After a failed commit the rows are read again from the file, so the grid shows what it
// holds now, and the same workstation stays current when it still exists.
void Questionnaire::reReadWorkstations(qint64 bookmark)
{
    m_session.requery(nullptr);
    m_host.workstationsChanged();
    m_session.Workstations.setBookmark(bookmark);
}

// The server could not be reached when the answers were to be stored: nothing of them was
// stored, and nothing is lost unless the evaluator gives them up. The questionnaire stays
// open, its answers in the row's edit buffer, to be stored once the connection is back.
bool Questionnaire::keepForConnection(const DbError& error)
{
    if (!m_host.askYesNo(error.description + KeepForConnectionQuestion)) {
        closeFromTitleBar();
    }
    return false;
}

void Questionnaire::closeFromTitleBar()
{
    m_session.Workstations.cancelUpdate();
    m_givenObservations.clear();
    m_host.workstationsChanged();
    m_rows.clear();
    m_pos = -1;
    m_open = false;
}

int Questionnaire::numericValue(const QString& text)
{
    QString t = text;
    t.remove(QLatin1Char(' ')).remove(QLatin1Char('\t')).remove(QLatin1Char('\n'));
    int i = 0;
    int sign = 1;
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) {
        sign = t[i] == '-' ? -1 : 1;
        ++i;
    }
    qint64 value = 0;
    for (; i < t.size() && t[i] >= '0' && t[i] <= '9' && value < 1000000000; ++i) {
        value = value * 10 + (t[i].unicode() - '0');
    }
    return int(sign * value);
}

QString Questionnaire::rangeText(int section)
{
    const Section& s = Catalogue::section(section);
    // Each number keeps the blank that stands for the sign of a positive number.
    return QStringLiteral("De  %1 a  %2").arg(s.firstNumber).arg(s.lastNumber);
}

bool Questionnaire::inRange(const QString& text, int section)
{
    const Section& s = Catalogue::section(section);
    const int value = numericValue(text);
    return value >= s.firstNumber && value <= s.lastNumber;
}

QString Questionnaire::askingAnswers(const QString& decidingNumero)
{
    QString asking;
    for (const DependentGroup& g : Groups) {
        if (decidingNumero.trimmed() == g.deciding) {
            for (const QChar a : {QLatin1Char(' '), QLatin1Char('S'), QLatin1Char('N')}) {
                if (g.asked(a)) {
                    asking += a;
                }
            }
        }
    }
    return asking;
}

int Questionnaire::unansweredItems(const QVector<CatalogueItem>& catalogue,
                                   const QVariant& preguntas)
{
    const QString answers = preguntas.isNull() ? QString() : preguntas.toString();
    int unanswered = 0;
    for (int row = 0; row < catalogue.size(); ++row) {
        const CatalogueItem& item = catalogue[row];
        const int p = item.cuenta;
        const QChar a = p >= 1 && p <= answers.size() ? answers.at(p - 1) : QLatin1Char(' ');
        if (a != QLatin1Char('S') && a != QLatin1Char('N')) {
            ++unanswered;
        }
        // The dependents a deciding answer passes over, as a forward pass does.
        for (const DependentGroup& g : Groups) {
            if (item.numero.trimmed() == g.deciding && !g.asked(a)) {
                row += g.size;
            }
        }
    }
    return unanswered;
}

} // namespace desklab
