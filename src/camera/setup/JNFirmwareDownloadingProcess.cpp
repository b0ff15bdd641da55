/*
 * Creates the shared instance on first use and never deletes it.
 */
#include "JNFirmwareDownloadingProcess.h"

JNFirmwareDownloadingProcess *JNFirmwareDownloadingProcess::singletonProcess()
{
    static JNFirmwareDownloadingProcess *process = new JNFirmwareDownloadingProcess();
    return process;
}
