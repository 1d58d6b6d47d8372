// "Abrir servidor…" in the main window, against the test run's PostgreSQL cluster: an
// evaluator sees only their own workstations in the grid, the caption names the server and
// the database, a refusal keeps the dialog open, and the register works on the server.
#include "ServerWindowKit.h"
#include "ServerFixture.h"

#include "answers/AnswersSession.h"
#include "answers/History.h"
#include "answers/Photos.h"
#include "answers/ServerSchema.h"
#include "app/FormDesklab.h"
#include "platform/ui/CommandBar.h"
#include "register/WorkstationRegister.h"

#include <QBuffer>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QSpinBox>
#include <QTableView>
#include <QtTest>

using namespace desklab;
using namespace desklab::testkit;

namespace {
const QString Db = QStringLiteral("t_win");
const QString Ana = QStringLiteral("win_ana");
const QString Luis = QStringLiteral("win_luis");
const QString Password = QStringLiteral("clave-servidor");
} // namespace

class TestServerWindow : public QObject
{
    Q_OBJECT
    TestServer m_server;

    bool openThroughDialog(FormDesklab& w, const QString& user, const QString& password)
    {
        return testkit::openThroughDialog(w, m_server, Db, user, password);
    }

private slots:
    void initTestCase()
    {
        if (!m_server.available()) {
            QSKIP("Sin servidor de pruebas (DESKLAB_PG_DIR): se prueba con ctest.");
        }
        QVERIFY(m_server.team(Db, {Ana, Luis}, {}, Password));
        for (const auto& [user, grupo] : {std::pair{Ana, "1"}, std::pair{Luis, "2"}}) {
            AnswersSession s;
            QVERIFY(s.openServer(m_server.address(Db, user), Password, nullptr));
            for (const char* num : {"1", "2", "10"}) {
                QVERIFY(WorkstationRegister::add(s, {num, {}, grupo, {}}).ok());
            }
        }
    }

    void init() { scriptSeams(); }

    void evaluatorSeesOwnWorkstations()
    {
        FormDesklab w;
        w.show();
        // A wrong password is said, and the dialog stays open with what was typed.
        QVERIFY(!openThroughDialog(w, Ana, "otra"));
        QVERIFY2(MessageSeam::shownTexts().join('\n').contains("La contraseña no es válida"),
                 qPrintable(MessageSeam::shownTexts().join('\n')));
        QCOMPARE(w.findChild<QTableView*>()->model()->rowCount(), 0);

        QVERIFY(openThroughDialog(w, Ana, Password));
        auto* grid = w.findChild<QTableView*>();
        QCOMPARE(grid->model()->rowCount(), 3);
        QVERIFY2(w.gridCaption().contains("base " + Db) &&
                     w.gridCaption().contains("conexión sin cifrar") &&
                     w.gridCaption().contains("usuario " + Ana),
                 qPrintable(w.gridCaption()));
        QCOMPARE(w.windowTitle(), QStringLiteral("DESKLAB - Servidor"));
        QVERIFY(w.bar()->isEnabled("Anyadir"));
        QVERIFY(w.bar()->isEnabled("Autoevaluacion"));
        QVERIFY(w.bar()->isEnabled("Fotografias"));
        QVERIFY(w.bar()->isEnabled("Exportar"));
        QVERIFY(!w.bar()->isEnabled("AbrirServidor"));

        // The register adds on the server, as the evaluator's.
        bool added = false;
        onDialog("FormAnyadir", [&](QDialog* d) {
            type(d, "Text1", "7");
            type(d, "Text3", "1");
            click(d, "CmdOk");
            added = !d->isVisible();
        });
        w.dispatch("Anyadir");
        QVERIFY(added);
        QCOMPARE(grid->model()->rowCount(), 4);
        w.dispatch("CerrarArchivo");
        QVERIFY(w.bar()->isEnabled("AbrirServidor"));

        // The other evaluator sees none of that; the fields but the password are remembered.
        QString remembered;
        onDialog("FormServidor", [&](QDialog* d) {
            remembered = d->findChild<QLineEdit*>("TxtBase")->text() + "|" +
                         d->findChild<QLineEdit*>("TxtUsuario")->text() + "|" +
                         d->findChild<QLineEdit*>("TxtClave")->text();
            click(d, "CmdCancel");
        });
        w.dispatch("AbrirServidor");
        QCOMPARE(remembered, Db + "|" + Ana + "|");
        QVERIFY(openThroughDialog(w, Luis, Password));
        QCOMPARE(grid->model()->rowCount(), 3);
        AnswersSession check;
        QVERIFY(check.openServer(m_server.address(Db, Ana), Password, nullptr));
        QCOMPARE(check.Workstations.recordCount(), 4);
    }

    // The connection is lost while the add dialog is open and the server does not let the
    // user back in: the dialog says so and keeps what was typed; once the server takes the
    // user again, the same Aceptar stores it. A loss the server recovers from at once is not
    // even seen.
    void lostConnectionKeepsTheInput()
    {
        FormDesklab w;
        w.show();
        QVERIFY(openThroughDialog(w, Ana, Password));
        auto* grid = w.findChild<QTableView*>();
        const int before = grid->model()->rowCount();
        const auto dropAna = [this](bool letBackIn) {
            return m_server.admin(
                Db, {QStringLiteral("ALTER ROLE %1 %2").arg(Ana, letBackIn ? "LOGIN" : "NOLOGIN"),
                     QStringLiteral("SELECT pg_terminate_backend(pid) FROM pg_stat_activity "
                                    "WHERE usename = '%1'")
                         .arg(Ana)});
        };
        QString firstTry, kept, secondTry;
        onDialog("FormAnyadir", [&](QDialog* d) {
            type(d, "Text1", "21");
            type(d, "Text3", "1");
            QVERIFY(dropAna(false));
            click(d, "CmdOk");
            firstTry = d->isVisible() ? MessageSeam::shownTexts().join('\n') : QString("closed");
            kept = d->findChild<QLineEdit*>("Text1")->text();
            QVERIFY(m_server.admin(Db, {QStringLiteral("ALTER ROLE %1 LOGIN").arg(Ana)}));
            click(d, "CmdOk");
            secondTry = d->isVisible() ? QString("open") : QString("closed");
            if (d->isVisible()) {
                click(d, "CmdCancel");
            }
        });
        w.dispatch("Anyadir");
        QVERIFY2(firstTry.contains("Se ha perdido la conexión"), qPrintable(firstTry));
        QCOMPARE(kept, QStringLiteral("21"));
        QCOMPARE(secondTry, QStringLiteral("closed"));
        QCOMPARE(grid->model()->rowCount(), before + 1);

        // Killed between two operations: the next one connects again by itself.
        QVERIFY(dropAna(true));
        bool added = false;
        onDialog("FormAnyadir", [&](QDialog* d) {
            type(d, "Text1", "22");
            type(d, "Text3", "1");
            click(d, "CmdOk");
            added = !d->isVisible();
            if (!added) {
                click(d, "CmdCancel");
            }
        });
        w.dispatch("Anyadir");
        QVERIFY2(added, qPrintable(MessageSeam::shownTexts().join('\n')));
        QCOMPARE(grid->model()->rowCount(), before + 2);
    }

    // The evidence and the team's settings from the window: the photographs window shows
    // what the server keeps of the workstation; the interval is a manager's to set, and an
    // evaluator who tries is told so.
    void photographsAndTeamSettings()
    {
        {
            AnswersSession s;
            QVERIFY(s.openServer(m_server.address(Db, Ana), Password, nullptr));
            QImage image(32, 24, QImage::Format_RGB32);
            image.fill(Qt::darkCyan);
            QByteArray jpeg;
            QBuffer buffer(&jpeg);
            buffer.open(QIODevice::WriteOnly);
            QVERIFY(image.save(&buffer, "JPEG"));
            PreparedPhoto photo;
            QString message;
            QVERIFY2(Photos::prepare(jpeg, &photo, &message), qPrintable(message));
            photo.pie = QStringLiteral("Reflejos");
            QVERIFY2(Photos::add(&s.store(), "1", "1", {photo}, nullptr, &message, nullptr),
                     qPrintable(message));
        }
        FormDesklab w;
        w.show();
        QVERIFY(openThroughDialog(w, Ana, Password));
        auto* grid = w.findChild<QTableView*>();
        grid->setCurrentIndex(grid->model()->index(0, 0));
        int shown = -1;
        onDialog("FormFotografias", [&](QDialog* d) {
            shown = d->findChild<QListWidget*>("Miniaturas")->count();
            d->reject();
        });
        QVERIFY(w.bar()->isEnabled("Fotografias"));
        w.dispatch("Fotografias");
        QCOMPARE(shown, 1);

        QVERIFY(w.bar()->isEnabled("OpcionesArchivo"));
        onDialog("FormOpcionesArchivo", [](QDialog* d) {
            d->findChild<QSpinBox*>("Intervalo")->setValue(6);
            click(d, "CmdOk");
        });
        w.dispatch("OpcionesArchivo");
        QVERIFY2(MessageSeam::shownTexts().join('\n').contains("Solo un responsable"),
                 qPrintable(MessageSeam::shownTexts().join('\n')));
        QCOMPARE(History::intervalMonths(&w.session().store()), History::DefaultIntervalMonths);
        // The due list names the interval as the team's.
        QStringList labels;
        onDialog("FormPendientes", [&](QDialog* d) {
            for (const QLabel* label : d->findChildren<QLabel*>()) {
                labels << label->text();
            }
            d->reject();
        });
        w.dispatch("Pendientes");
        QVERIFY2(labels.contains(QStringLiteral("Intervalo del equipo: %1 meses")
                                     .arg(History::DefaultIntervalMonths)),
                 qPrintable(labels.join('|')));
    }

    void cleanupTestCase()
    {
        if (m_server.available()) {
            m_server.admin(QStringLiteral("postgres"),
                           {QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(Db)});
        }
    }
};

QTEST_MAIN(TestServerWindow)
#include "test_serverwindow.moc"
