#pragma once
// The main window as the window tests build it: a stand-in person, the
// window answering to it, and the numbering dialog attached (the sample
// labels and the commands ask it). A test class derives from this after
// QObject and calls createWindow() from init() and destroyWindow() from
// cleanup(), so that every test function starts on a fresh window.

#include "app/mainwindow/u1zintra.h"
#include "app/mainwindow/u4zintra_numbering.h"
#include "fakemessages.h"

#include <QTest>

#include <memory>

class MainWindowFixture
{
protected:
    void createWindow()
    {
        m_messages = std::make_unique<FakeMessages>();
        m_form = std::make_unique<TForm1>(*m_messages);
        m_numbering = std::make_unique<TForm4>(*m_form);
        m_form->attachWindows(nullptr, nullptr, m_numbering.get());
    }

    // Shows the window and waits until it is active, so that typed keys and
    // the focus reach its boxes; false when it never became active.
    [[nodiscard]] bool showActive()
    {
        m_form->show();
        m_form->activateWindow();
        return QTest::qWaitForWindowActive(m_form.get());
    }

    // The dialog goes first, as it refers to the window, and the window
    // before the person it answers to.
    void destroyWindow()
    {
        m_numbering.reset();
        m_form.reset();
        m_messages.reset();
    }

    std::unique_ptr<FakeMessages> m_messages;
    std::unique_ptr<TForm1> m_form;
    std::unique_ptr<TForm4> m_numbering;
};
