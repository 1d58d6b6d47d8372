#pragma once

#include "answers/AnswersSession.h"
#include "answers/MainWindowAccess.h"

#include <QWidget>

// A stand-in for the main window, so a dialog can be opened alone over a session of the
// test's own.
class FakeMainWindow : public desklab::MainWindowAccess
{
public:
    explicit FakeMainWindow(desklab::AnswersSession* session) : m_session(session) {}

    desklab::AnswersSession& session() override { return *m_session; }
    void refreshData() override { ++refreshes; }
    void setGridCaption(const QString&) override {}
    QRect workArea() const override { return QRect(0, 0, 1280, 800); }
    QWidget* ownerWidget() override { return &m_owner; }

    int refreshes = 0;

private:
    desklab::AnswersSession* m_session;
    QWidget m_owner;
};
