#pragma once

#include <QWidget>

#include <QList>

class QComboBox;
class QTimer;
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
    // Sends a series of readings around the references of book A, one at a time, so the log and
    // its charts fill as on a press; false when book A holds no reference.
    bool measureSeries();
    // Makes a colour of the sample library the patch whose L*a*b* the boxes hold; the paper
    // comes first, the white the device matching starts with.
    void choosePatch(int index);
    // The patch under the sensor: its raw readings as an ADC line, for device matching.
    void sendPatchReadings();
    // The patch sampled: the measurement the instrument computes from those raw readings with its
    // stored calibration table, against the reference place in the box.
    void samplePatch();

private:
    zrsim::Simulator *m_simulator;
    QDoubleSpinBox *m_L, *m_a, *m_b, *m_C, *m_M, *m_Y, *m_K, *m_dE;
    QLineEdit *m_reference;
    QComboBox *m_channel;
    QComboBox *m_patch;
    QLabel *m_status;
    QTimer *m_series;
};

// One reading of the demo instrument.
struct DemoReading
{
    double C, M, Y, K, L, a, b, dE;
    QByteArray ref;
};

// Readings scattered around the filled places of the instrument's book A (a few units of L*a*b*,
// a few hundredths of density), each with its reference and its colour difference to it.
QList<DemoReading> demoSeries(const zrsim::Simulator &simulator, int count, quint32 seed);

// Makes the demo's own program folder from the program folder and uses it for the whole run,
// so the user's databases are never touched; false, after a message, when it cannot be made.
bool UseDemoFolder();

// The books of the demo instrument: A the process colours and paper, B the spot colours of
// the sample library.
void loadDemoBooks(zrsim::Simulator &simulator);

// Starts the simulated instrument for the whole run, its books filled, and offers it as the
// only port; false, after a message, when it cannot be started.
bool StartDemo();
