#include "GuiTestKit.h"

#include "app/FormAyuda.h"
#include "app/HelpFile.h"
#include "platform/Paths.h"

#include <QListWidget>
#include <QTemporaryDir>
#include <QTextBrowser>

using namespace desklab;
using namespace desklab::testkit;

class TestHelp : public QObject
{
    Q_OBJECT
    HelpFile m_help;

private slots:
    void initTestCase()
    {
        setProgramFolder(QStringLiteral(DESKLAB_BIN_DIR));
        QVERIFY(m_help.load(HelpFile::defaultPath(), nullptr));
    }

    void init() { scriptSeams(); }

    void topicsAndSearch()
    {
        QVERIFY(m_help.topic(33));
        QCOMPARE(m_help.topic(33)->title, QStringLiteral("Aclaraciones previas"));
        QVERIFY(m_help.topic(1));
        QVERIFY(!m_help.topic(999999));
        QCOMPARE(m_help.search({}).size(), m_help.topics().size());
        const QList<int> found = m_help.search(QStringLiteral("REPOSAPIÉS"));
        QVERIFY(!found.isEmpty());
        QVERIFY(m_help.search(QStringLiteral("reposapiés xyzzy")).isEmpty());
    }

    void windowShowsTopicsAndFollowsLinks()
    {
        FormAyuda window(&m_help);
        window.showTopic(1031);
        QCOMPARE(window.currentContext(), 1031);
        auto* text = window.findChild<QTextBrowser*>("TxtTema");
        QVERIFY(text->toPlainText().contains(m_help.topic(1031)->title));
        emit text->anchorClicked(QUrl("topic:33"));
        QCOMPARE(window.currentContext(), 33);
        window.showTopic(424242); // unknown context: the contents
        QCOMPARE(window.currentContext(), 1);
        window.showFinder(QStringLiteral("pausas"));
        auto* list = window.findChild<QListWidget*>("LstTemas");
        QVERIFY(list->count() > 0);
        QVERIFY(list->count() < m_help.topics().size());
    }

    void missingHelpFileIsReported()
    {
        QTemporaryDir empty;
        setProgramFolder(empty.path());
        FormAyuda::run(nullptr, 1, 33, {});
        setProgramFolder(QStringLiteral(DESKLAB_BIN_DIR));
        QCOMPARE(MessageSeam::shownTexts().size(), 1);
        QVERIFY(MessageSeam::shownTexts().first().contains("desklab.hlp"));
    }
};

QTEST_MAIN(TestHelp)
#include "test_help.moc"
