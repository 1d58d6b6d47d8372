#pragma once

#include "answers/AnswersSession.h"
#include "answers/CrearX.h"
#include "platform/Clock.h"
#include "platform/Paths.h"
#include "questionnaire/Catalogue.h"
#include "register/WorkstationRegister.h"

#include <QDate>
#include <QTemporaryDir>
#include <QtTest>

namespace desklab::testkit {

// The program folder of the build (catalogue, template) and the test run's own temporary
// folder, for every suite that prepares reports or lists.
inline void useBuildFolders(const QTemporaryDir& temp)
{
    setProgramFolder(QStringLiteral(DESKLAB_BIN_DIR));
    TempFolder::setPath(temp.path());
}

inline QVector<CatalogueItem> readCatalogue()
{
    QVector<CatalogueItem> items;
    Catalogue::readAll(&items, nullptr);
    return items;
}

// The first position in [first, last] that decides alone (no CONDIC, a stated ideal answer)
// and whose kind is the one asked for (RD: DIRECTIVA "S"), excluding the positions with fixed
// rules (31, 44, 46, 75, 76).
inline int plainItem(int first, int last, bool rd)
{
    for (const CatalogueItem& item : readCatalogue()) {
        const int p = item.cuenta;
        if (p < first || p > last || item.condic || !item.rideal || p == 31 || p == 44 || p == 46 ||
            p == 75 || p == 76) {
            continue;
        }
        const bool isRd = item.directiva == QString("S");
        if (isRd == rd) {
            return p;
        }
    }
    return 0;
}

// An answer string failing the given positions (the opposite of their ideal answer) and
// answering every other position with its ideal answer, or leaving it blank.
inline QString failing(const QList<int>& positions, bool answerTheRest = false)
{
    QString answers(90, QLatin1Char(' '));
    for (const CatalogueItem& item : readCatalogue()) {
        const QChar ideal = item.rideal && !item.rideal->isEmpty() ? item.rideal->at(0) : ' ';
        const QChar wrong = ideal == QLatin1Char('S') ? QLatin1Char('N') : QLatin1Char('S');
        if (positions.contains(item.cuenta)) {
            answers[item.cuenta - 1] = wrong;
        } else if (answerTheRest && ideal != QLatin1Char(' ')) {
            answers[item.cuenta - 1] = ideal;
        }
    }
    return answers;
}

struct Station
{
    QString grupo;
    QString entidad;
    QString numP;
    QString puesto;
    QVariant preguntas; // Null: never answered
    QDate date;         // invalid: never evaluated
    QString user = QStringLiteral("clave");
};

// Closes whatever the session holds and opens `path` with `typed` at the prompt.
inline bool reopen(AnswersSession& s, const QString& path, const QString& typed)
{
    s.close();
    s.readKey(path, typed);
    return s.open(nullptr);
}

// A new answers file at `path`, password "clave", opened in `s` with full access.
inline void createAnswersFile(AnswersSession& s, const QString& path)
{
    QString tag;
    CrearX(QStringLiteral("clave"), path, QFileInfo(path).fileName(), &tag, nullptr);
    reopen(s, path, QStringLiteral("clave"));
}

// Adds the workstations to the open session, each under its user key, with its answers and
// date stored as given (Null answers and no date for one never evaluated).
inline void addStations(AnswersSession& s, const QList<Station>& stations)
{
    for (const Station& st : stations) {
        s.UserKey = st.user;
        WorkstationRegister::add(s, {st.numP, st.puesto, st.grupo, st.entidad});
        s.FileConnection.exec(
            QStringLiteral("UPDATE RESPUESTAS SET Preguntas = ?, FEC_EVALUA = ? "
                           "WHERE grupo = ? AND num_p = ?"),
            {st.preguntas, st.date.isValid() ? QVariant(st.date.toString(Qt::ISODate)) : QVariant(),
             st.grupo, st.numP});
    }
}

// A new answers file "Oficina 3.pue" in `dir` holding the workstations, opened in `s` with
// `typed` at the prompt. Answers the file's path.
inline QString answersFileWith(AnswersSession& s, const QTemporaryDir& dir,
                               const QList<Station>& stations, const QString& typed)
{
    const QString path = dir.filePath(QStringLiteral("Oficina 3.pue"));
    createAnswersFile(s, path);
    addStations(s, stations);
    reopen(s, path, typed);
    return path;
}

// A session and no window, for the routines of the core: the lists and reports are prepared
// from it as desklab-cli prepares them.
struct SessionFixture
{
    QTemporaryDir dir;
    AnswersSession s;
    QString path;

    explicit SessionFixture(const QList<Station>& stations,
                            const QString& typed = QStringLiteral("clave"))
    {
        path = answersFileWith(s, dir, stations, typed);
    }

    AnswersSession& session() { return s; }
};

// Puts the session's list on the workstation of that group and number, exactly as written;
// false when the list does not have it.
inline bool goTo(AnswersSession& s, const QString& grupo, const QString& numP)
{
    Recordset& rs = s.Workstations;
    for (rs.moveFirst(); !rs.eof(); rs.moveNext()) {
        if (rs.text(QStringLiteral("grupo")) == grupo && rs.text(QStringLiteral("num_p")) == numP) {
            return true;
        }
    }
    return false;
}

// One step of a case run on a store: what it does and what it answered ("ok", a refusal or
// what it read).
using SessionStep = std::function<QString(AnswersSession&)>;

// A workstation added through the register.
inline SessionStep addStation(const QString& grupo, const QString& numP, const QString& puesto = {})
{
    return [=](AnswersSession& s) {
        const RegisterResult r = WorkstationRegister::add(s, {numP, puesto, grupo, {}});
        return r.ok() ? QStringLiteral("ok") : r.message;
    };
}

// The steps run on two sessions in turn (a new answers file and a server's database): what
// each answered, step by step.
inline QPair<QStringList, QStringList> runOnBoth(const QList<SessionStep>& steps,
                                                 AnswersSession& first, AnswersSession& second)
{
    QPair<QStringList, QStringList> out;
    for (const SessionStep& step : steps) {
        out.first << step(first);
        out.second << step(second);
    }
    return out;
}

} // namespace desklab::testkit
