// The main window's Help and About commands.

#include "app/mainwindow/u1zintra.h"
#include "app/windows/u2zintra_about.h"
#include "app/windows/u3zintra_help.h"

// Both windows are modal: the main window takes no input until they close.
// Before start-up attaches them there is nothing to show.
void TForm1::AyudaClick()
{
    if (!m_help && m_makeHelp)
        m_help = m_makeHelp();
    if (m_help)
        m_help->exec();
}

void TForm1::showHelpTopic(const QString &topic)
{
    if (!m_help && m_makeHelp)
        m_help = m_makeHelp();
    if (!m_help)
        return;
    m_help->showTopic(topic);
    m_help->exec();
}

void TForm1::Acercade1Click()
{
    if (!m_about && m_makeAbout)
        m_about = m_makeAbout();
    if (m_about)
        m_about->exec();
}
