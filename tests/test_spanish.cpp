// Runs with an English system language: the program's own process shows Qt's file dialogs in
// Spanish (type names, dates, buttons). The locale must be chosen before the application
// object exists, so this test has its own entry routine.
#include "app/ModMain.h"
#include "platform/ErrorText.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTranslator>
#include <QtTest>

#include <cerrno>
#include <cstdio>
#include <sqlite3.h>

using namespace desklab;

class TestSpanish : public QObject
{
    Q_OBJECT

private slots:
    // Checks Qt's own save dialog through its child widgets, for two freshly written files in an
    // empty temporary folder: the type and date columns of its file model, and the texts of its
    // Save and Cancel buttons.
    void fileDialogSpeaksSpanish()
    {
        QTemporaryDir dir;
        for (const char* name : {"informe.pdf", "datos.zzq"}) {
            QFile f(dir.filePath(name));
            QVERIFY(f.open(QIODevice::WriteOnly));
            // informe.pdf starts with a PDF header. datos.zzq gets two bytes under an extension
            // the test expects to be unknown, giving the expected types "documento PDF" and
            // "desconocido".
            f.write(QByteArray(name) == "informe.pdf" ? "%PDF-1.4\n" : "\x01\x02");
        }
        QFile::setPermissions(dir.filePath("informe.pdf"), QFile::ReadOwner | QFile::WriteOwner);
        QFileDialog dialog(nullptr, "Exportar a PDF", dir.path());
        // Only the non-native dialog has a QFileSystemModel and a QDialogButtonBox as children.
        // With a native dialog, both findChild calls below would return null.
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        dialog.setViewMode(QFileDialog::Detail);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.show();
        auto* model = dialog.findChild<QFileSystemModel*>();
        QVERIFY(model);
        const QModelIndex root = model->index(dir.path());
        // The model fills in its rows asynchronously, so this waits until both files are listed.
        // Only then are columns 2 (type) and 3 (date modified) read.
        QTRY_COMPARE(model->rowCount(root), 2);
        QStringList types;
        QStringList dates;
        for (int r = 0; r < 2; ++r) {
            types << model->index(r, 2, root).data().toString();
            dates << model->index(r, 3, root).data().toString();
        }
        // Row order from the model is not relied on; once sorted, the list is compared as a whole.
        types.sort();
        QCOMPARE(types, QStringList({"desconocido", "documento PDF"}));
        const QDate today = QDate::currentDate();
        for (const QString& date : dates) {
            // Both files were written moments ago, so each date must start with today's day, then
            // the month, without zero padding. For example, 5 March gives "5/3/". A failing date
            // is printed.
            QVERIFY2(date.startsWith(QStringLiteral("%1/%2/").arg(today.day()).arg(today.month())),
                     qPrintable(date));
        }
        auto* box = dialog.findChild<QDialogButtonBox*>();
        QVERIFY(box);
        // Mnemonic ampersands are stripped, so the check holds wherever the shortcut letter is
        // placed.
        QCOMPARE(box->button(QDialogButtonBox::Save)->text().remove('&'),
                 QStringLiteral("Guardar"));
        QCOMPARE(box->button(QDialogButtonBox::Cancel)->text().remove('&'),
                 QStringLiteral("Cancelar"));
    }

    // The C library keeps the neutral number format, which files written with printf rely on.
    void numbersStayNeutral()
    {
        char text[32];
        std::snprintf(text, sizeof text, "%.1f", 1.5);
        QCOMPARE(QByteArray(text), QByteArray("1.5"));
    }

    // Reasons the system and the engine give reach the user in Spanish, translated by code.
    void errorsInSpanish_data()
    {
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("expected");
        // Each row calls the translation at data time and pairs it with the expected Spanish
        // words. system() takes an errno value, systemMessage() a message text, and engine() an
        // SQLite result code with its message.
        QTest::addRow("permission") << ErrorText::system(EPERM) << "la operación no está permitida";
        QTest::addRow("access") << ErrorText::systemMessage("Permission denied")
                                << "no tiene permiso para usar el archivo o la carpeta";
        QTest::addRow("full disk")
            << ErrorText::systemMessage("No space left on device") << "el disco está lleno";
        QTest::addRow("missing folder") << ErrorText::systemMessage("No such file or directory")
                                        << "no existe el archivo o la carpeta";
        QTest::addRow("read-only")
            << ErrorText::system(EROFS) << "el disco o la carpeta es de solo lectura";
        QTest::addRow("duplicate workstation")
            << ErrorText::engine(SQLITE_CONSTRAINT_UNIQUE,
                                 "UNIQUE constraint failed: RESPUESTAS.grupo, RESPUESTAS.num_p")
            << "ya existe un puesto con el mismo grupo y número de puesto";
        QTest::addRow("locked") << ErrorText::engine(SQLITE_BUSY, "database is locked")
                                << "el archivo está bloqueado por otro usuario o programa";
        QTest::addRow("engine full disk")
            << ErrorText::engine(SQLITE_FULL, "database or disk is full") << "el disco está lleno";
        // A code with no translation falls back to words that include the number itself.
        QTest::addRow("unknown engine code") << ErrorText::engine(32767, "whatever")
                                             << "error del motor de base de datos número 32767";
        // A message that matches none of the known texts is passed through unchanged.
        QTest::addRow("already Spanish")
            << ErrorText::systemMessage("archivo dañado") << "archivo dañado";
        // Counts use a dot for thousands: 60000 becomes "60.000", while 999 has no separator.
        QTest::addRow("thousands") << ErrorText::count(60000) << "60.000";
        QTest::addRow("under a thousand") << ErrorText::count(999) << "999";
    }

    void errorsInSpanish()
    {
        QFETCH(QString, shown);
        QFETCH(QString, expected);
        QCOMPARE(shown, expected);
    }
};

int main(int argc, char** argv)
{
    // useSpanishLocale runs before QApplication is constructed, as the note at the top of the file
    // requires. keepNeutralNumbers and installQtSpanish run once the application object exists,
    // before any test.
    useSpanishLocale();
    QApplication app(argc, argv);
    keepNeutralNumbers();
    installQtSpanish();
    TestSpanish test;
    // Returns 0 when every test passes, and non-zero otherwise.
    return QTest::qExec(&test, argc, argv);
}

#include "test_spanish.moc"
