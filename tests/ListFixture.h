#pragma once

#include "answers/AnswersSession.h"
#include "answers/CrearX.h"
#include "app/FormDesklab.h"
#include "questionnaire/Catalogue.h"
#include "register/WorkstationRegister.h"

#include <QDate>
#include <QTemporaryDir>
#include <QtTest>

namespace desklab::testkit {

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

// A main window on a new answers file "Oficina 3.pue" (password "clave") with the given
// workstations, opened with `typed` at the prompt.
struct ListFixture
{
    QTemporaryDir dir;
    FormDesklab window;
    QString path;

    ListFixture(const QList<Station>& stations, const QString& typed = QStringLiteral("clave"))
    {
        path = dir.filePath(QStringLiteral("Oficina 3.pue"));
        QString tag;
        CrearX(QStringLiteral("clave"), path, QStringLiteral("Oficina 3.pue"), &tag, nullptr);
        AnswersSession& s = window.session();
        s.readKey(path, QStringLiteral("clave"));
        s.open(nullptr);
        for (const Station& st : stations) {
            s.UserKey = st.user;
            WorkstationRegister::add(s, {st.numP, st.puesto, st.grupo, st.entidad});
            s.FileConnection.exec(
                QStringLiteral("UPDATE RESPUESTAS SET Preguntas = ?, FEC_EVALUA = ? "
                               "WHERE grupo = ? AND num_p = ?"),
                {st.preguntas,
                 st.date.isValid() ? QVariant(st.date.toString(Qt::ISODate)) : QVariant(), st.grupo,
                 st.numP});
        }
        s.close();
        s.readKey(path, typed);
        s.open(nullptr);
        window.setMenuState(s.fullAccess() ? FormDesklab::MenuState::FullAccess
                                           : FormDesklab::MenuState::Restricted);
        window.refreshData();
    }

    AnswersSession& session() { return window.session(); }
};

} // namespace desklab::testkit
