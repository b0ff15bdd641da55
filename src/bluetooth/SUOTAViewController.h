#pragma once

#include "GenericSUOTAViewController.h"
#include "SUOTAProcedure.h"

#include <QPointer>

class AlertView;
class ClockTimer;
class QLabel;
class QPlainTextEdit;
class QProgressBar;

// The update screen: runs the SUOTA procedure for the device and image of
// the shared parameter record, with a progress bar, a percentage and the
// scrolling log of every step; asks before rebooting the device. Leaving the
// screen stops the update and everything it listens to.
class SUOTAViewController : public GenericSUOTAViewController
{
    Q_OBJECT
public:
    static constexpr int kAutoscrollMs = 35;
    static constexpr int kRebootAlertTag = 1;

    explicit SUOTAViewController(QWidget *parent = nullptr);
    ~SUOTAViewController() override;

    // Set by the parameter screen before the view loads.
    void setMemoryType(qint8 value) { m_parameters.memoryType = value; }
    void setMemoryBank(qint32 value) { m_parameters.memoryBank = value; }
    void setI2cAddress(qint32 value) { m_parameters.i2cAddress = value; }
    void setI2cSDAAddress(qint8 value) { m_parameters.i2cSDAAddress = value; }
    void setI2cSCLAddress(qint8 value) { m_parameters.i2cSCLAddress = value; }
    void setSpiMOSIAddress(qint8 value) { m_parameters.spiMOSIAddress = value; }
    void setSpiMISOAddress(qint8 value) { m_parameters.spiMISOAddress = value; }
    void setSpiCSAddress(qint8 value) { m_parameters.spiCSAddress = value; }
    void setSpiSCKAddress(qint8 value) { m_parameters.spiSCKAddress = value; }
    void setBlockSize(quint16 value) { m_parameters.blockSize = value; }
    SUOTAProcedure::Parameters parameters() const { return m_parameters; }

    SUOTAProcedure *procedure() const { return m_procedure; }
    bool isAutoscrolling() const;

    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    void debug(const QString &line);
    void autoscrollTimerFired();
    void alertViewClickedButtonAtIndex(AlertView *alert, int buttonIndex);

private:
    void showError(const QString &message);
    void showProgress(double progress, int percent);
    void tearDown();

    SUOTAProcedure::Parameters m_parameters;
    SUOTAProcedure *m_procedure = nullptr;
    ClockTimer *m_autoscrollTimer = nullptr;
    QProgressBar *m_progressView = nullptr;
    QLabel *m_progressTextLabel = nullptr;
    QPlainTextEdit *m_textView = nullptr;
    QList<QPointer<AlertView>> m_alerts;
};
