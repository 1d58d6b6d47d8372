#pragma once

// Layer: questionnaire/ — core (catalogue, navigation) and its windows (gui). May include
// platform/ and the core of answers/.

#include "platform/db/DbError.h"
#include "questionnaire/CatalogueItem.h"

#include <QMap>
#include <QVariant>
#include <QVector>

namespace desklab {

class AnswersSession;
class VariablesCuestionario;

// What the questionnaire window shows for the item it stands on. The window copies it onto
// its controls after every operation; the command-line tool prints parts of it.
struct QuestionnaireView
{
    QString numberLabel; // "Pregunta nº. " followed by the item number
    QString question;    // the item's text
    QString note;        // the item's note, shown only while noteShown
    bool noteShown = false;
    QString caption;           // the window caption: the item's titulo
    QString picture;           // name of the item picture
    bool pictureShown = true;  // false while the character test pattern replaces it
    bool centreShown = false;  // centre label of the character test pattern
    bool cornersShown = false; // the four corner labels of the test pattern
    QString siFace = QStringLiteral("sisin");
    QString noFace = QStringLiteral("nosin");
    int helpContext = 0; // help topic of F1
};

// Everything the questionnaire decides, for the workstation that is current in the open
// file's workstation recordset: the rows of one section of the catalogue with the item
// shown, the answer shown on the Sí/No buttons, storing answers into the row's edit buffer,
// moving between items with the skipping of dependent items, the offers of the neighbouring
// sections, the go-to and leaving. It never shows a window: it asks its Host.
//
// The answers stay in the workstation row's edit buffer until salir() commits them, so
// nothing here moves the workstation recordset while the buffer holds answers.
class Questionnaire
{
public:
    // The window, or the command-line tool, that answers the questionnaire's questions.
    class Host
    {
    public:
        virtual ~Host() = default;
        // A yes/no question ("¿Desea pasar a la parte de …?"); true for yes.
        virtual bool askYesNo(const QString& text) = 0;
        // The plain information box: "Inicio del cuestionario", "Fin del cuestionario".
        virtual void info(const QString& text) = 0;
        // The error box: "Pregunta inexistente" and the failed commit.
        virtual void error(const QString& text) = 0;
        // The go-to dialog: sets the go-to result of the shared state, or leaves it as it
        // was when the dialog is closed without a choice.
        virtual void runGoToDialog() = 0;
        // The workstation recordset was re-read or committed: the grid must show it again.
        virtual void workstationsChanged() {}
        // Lets the window repaint in the middle of a move.
        virtual void processEvents() {}
        // The hourglass pointer while the new answer string is committed.
        virtual void setBusy(bool busy) { Q_UNUSED(busy); }
    };

    // How the next opening of a section enters it.
    enum class Entry
    {
        None,
        Forward,
        Backward
    };

    static const QString NoWorkstationMessage;
    static const QString ChangedMessage;
    // Added to the lost connection's message when the answers could not be stored.
    static const QString KeepForConnectionQuestion;
    static const QString StartMessage;
    static const QString EndMessage;
    static const QString NotFoundMessage;
    static const QString RangeMessage;
    static const QString NumberPrefix;
    static const QString TestPatternText;

    Questionnaire(AnswersSession& session, VariablesCuestionario& variables, Host& host);

    // Opens the section of the shared state at its first item, as the window does when it
    // loads. A workstation without an answer string gets 90 blanks, committed at once.
    bool load(DbError* error);

    const QuestionnaireView& view() const { return m_view; }
    QString itemNumber() const { return m_itemNumber; }
    QChar answer() const { return m_answer; }
    int section() const;
    // The catalogue row the section's row set stands on; null before the first or past the
    // last row.
    const CatalogueItem* item() const;
    // False once the questionnaire has been left with salir() or closed.
    bool isOpen() const { return m_open; }

    void clickSi();
    void clickNo();

    // The observation shown for the item: kept with the answer by every way of leaving the
    // item and stored in the file when the answers are.
    QString observation() const { return m_observation; }
    void setObservation(const QString& text) { m_observation = text; }

    void next();
    void previous();
    void first();
    void last();
    void goTo();

    // The help topic of the item the row set stands on (the help button).
    int helpTopic();

    // Stores the answer shown and commits the workstation row; on failure the rows are
    // re-read and ChangedMessage is shown, and the questionnaire is over. When the server
    // cannot be reached it asks whether to keep the questionnaire open (isOpen() stays true)
    // to store the answers once the connection is back, or to close it without them.
    bool salir();
    // The window closed from its title bar: nothing is stored, and the answers stored since
    // the window opened are discarded rather than left in the row's edit buffer.
    void closeFromTitleBar();

    // The go-to dialog's rules: the numeric value of what was typed (its leading digits,
    // blanks ignored wherever they stand, 0 when it does not start with a digit or a sign),
    // the range text "De  1 a  25" and the range check of a section.
    static int numericValue(const QString& text);
    // The answers of a deciding item that ask for its dependent items, among " " (unanswered),
    // "S" and "N"; empty for an item that decides nothing.
    static QString askingAnswers(const QString& decidingNumero);
    static QString rangeText(int section);
    static bool inRange(const QString& text, int section);
    // How many items the questionnaire would ask for the answer string (Null, short or full)
    // that hold neither "S" nor "N": the items its branching passes over are not counted.
    static int unansweredItems(const QVector<CatalogueItem>& catalogue, const QVariant& preguntas);

private:
    bool keepForConnection(const DbError& error);

    enum class Form
    {
        Full,
        Short
    };

    bool openSection(DbError* error);
    bool readRows(DbError* error);
    void enterRows();
    bool createAnswerString(DbError* error);
    void showOpenedItem();
    void showItem(Form form);
    void hidePatternAndNote();
    void showNote(const CatalogueItem& row);
    void showFaces();
    void store();
    bool answerStringIsNull() const;
    bool readObservations(DbError* error);
    void showObservation();
    bool storeObservations();
    QChar storedAnswer(int position) const;

    void forwardSkip();
    void backwardSkip();
    void offerNext();
    void offerPrevious();
    bool changeSection(int number);
    bool findFromFirst(const QString& numero);
    void reReadWorkstations(qint64 bookmark);

    void moveFirst() { m_pos = 0; }
    void moveLast() { m_pos = int(m_rows.size()) - 1; }
    void move(int rows);
    bool bof() const { return m_pos < 0; }
    bool eof() const { return m_pos >= m_rows.size(); }

    AnswersSession& m_session;
    VariablesCuestionario& m_vars;
    Host& m_host;
    QVector<CatalogueItem> m_rows;
    int m_pos = -1;
    QString m_itemNumber = QStringLiteral("1");
    QChar m_answer = QLatin1Char(' ');
    Entry m_entry = Entry::None;
    QuestionnaireView m_view;
    bool m_open = false;
    // The observations of the workstation by item number in lower case, as kept in the file
    // and as given during the visit (an empty text removes one).
    QString m_grupo;
    QString m_numP;
    QMap<QString, QString> m_storedObservations;
    QMap<QString, QString> m_givenObservations;
    QString m_observation;
};

} // namespace desklab
