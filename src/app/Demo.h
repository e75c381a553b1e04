#pragma once

#include <QWidget>

class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
namespace zrsim {
class Simulator;
}

// The demo mode's stand-in for the instrument's measure key: the user chooses what the
// simulated instrument measures and it sends the line, as a real instrument would.
class DemoWindow : public QWidget
{
    Q_OBJECT
public:
    explicit DemoWindow(zrsim::Simulator *simulator, QWidget *parent = nullptr);

    // Measures a randomly chosen colour of the library; false when the library is empty.
    bool measureLibraryColour();
    void measure();
    void measureDensity();

private:
    zrsim::Simulator *m_simulator;
    QDoubleSpinBox *m_L, *m_a, *m_b, *m_C, *m_M, *m_Y, *m_K, *m_dE;
    QLineEdit *m_reference;
    QComboBox *m_channel;
    QLabel *m_status;
};

// Starts the simulated instrument for the whole run and offers it as the only port; false,
// after a message, when it cannot be started.
bool StartDemo();
