#pragma once

#include <QString>

// A shared download-state record created with the background firmware
// downloader. Nothing fills or reads it yet; it is kept for the screens that
// may want one place to read the download's state from.
class JNFirmwareDownloadingProcess
{
public:
    static JNFirmwareDownloadingProcess *singletonProcess();

    float progress = 0.0f;
    qint32 downloadingState = 0;
    QString errorInfo;

private:
    JNFirmwareDownloadingProcess() = default;
};
