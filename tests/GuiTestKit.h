#pragma once

#include "platform/ui/ModMsg.h"
#include "platform/ui/DialogService.h"

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

#include <functional>

namespace desklab::testkit {

// Scripted seams for every GUI test: no message box or common dialog ever opens.
inline void scriptSeams()
{
    MessageSeam::setScripted(true);
    DialogService::setScripted(true);
    MessageSeam::clear();
    DialogService::clear();
}

// Acts on the next modal dialog of the given object name once it is shown.
inline void onDialog(const QString& name, std::function<void(QDialog*)> act)
{
    auto* poll = new QTimer;
    poll->setInterval(10);
    QObject::connect(poll, &QTimer::timeout, [poll, name, act] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (dialog && dialog->objectName() == name && dialog->isVisible()) {
            poll->stop();
            poll->deleteLater();
            act(dialog);
        }
    });
    poll->start();
}

inline void type(QDialog* dialog, const QString& box, const QString& text)
{
    auto* edit = dialog->findChild<QLineEdit*>(box);
    QVERIFY2(edit, qPrintable(box));
    edit->setFocus();
    edit->selectAll();
    bool ascii = true;
    for (QChar c : text) {
        ascii = ascii && c.unicode() < 128;
    }
    // Qt Test types only ASCII keys; other text goes in as typed input would.
    if (ascii) {
        QTest::keyClicks(edit, text);
    } else {
        edit->insert(text);
    }
}

inline void click(QDialog* dialog, const QString& button)
{
    auto* b = dialog->findChild<QAbstractButton*>(button);
    QVERIFY2(b, qPrintable(button));
    QTest::mouseClick(b, Qt::LeftButton);
}

} // namespace desklab::testkit
