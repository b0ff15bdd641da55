#pragma once

#include <QList>

// The background firmware check that reachability changes start: with
// download true the newest firmware is also fetched, with false only the stored
// information is refreshed. The application installs the firmware side's
// background download; tests may install the recording stand-in below.
class FirmwareCheck
{
public:
    virtual ~FirmwareCheck() = default;
    virtual void checkServerFirmwareVersionAndDownload(bool download) = 0;
};

class RecordingFirmwareCheck : public FirmwareCheck
{
public:
    void checkServerFirmwareVersionAndDownload(bool download) override { m_requests.push_back(download); }
    const QList<bool> &requests() const { return m_requests; }
    void clear() { m_requests.clear(); }

private:
    QList<bool> m_requests;
};
