#pragma once

// The camera's message ids ("msg_id"), one name each for the builders, the
// link's routing and the screens' reply handling.
namespace CameraMsg {
constexpr int GetSetting = 1;  // "type": one setting's value
constexpr int SetSetting = 2;  // "type" and "param"
constexpr int AllSettings = 3; // every current setting; with "param", one setting's options
constexpr int Format = 4;      // format the card
constexpr int CardSpace = 5;   // "total" or "free"
constexpr int Event = 7;       // camera event, never a reply
constexpr int Options = 9;     // a setting's options
constexpr int Battery = 13;    // battery level or "adapter"
constexpr int SetFocus = 14;
constexpr int GetFocus = 15;
constexpr int StartSession = 257; // token 0; the reply's "param" is the token
constexpr int StopSession = 258;
constexpr int ResetViewfinder = 259;
constexpr int StopViewfinder = 260;
constexpr int StartRecord = 513;
constexpr int StopRecord = 514;
constexpr int RecordTime = 515;
constexpr int TakePhoto = 769;
constexpr int CaptureStop = 770; // ends a running timelapse
constexpr int Thumbnail = 1025;  // thumbnail or key frame, data on the data socket
constexpr int MediaInfo = 1026;  // a video's duration
constexpr int DeleteFile = 1281;
constexpr int ListFiles = 1282;
constexpr int ChangeDirectory = 1283;
constexpr int GetFilePart = 1285; // file bytes from an offset, on the data socket
constexpr int PutFile = 1286;     // announces an upload on the data socket
constexpr int CancelTransfer = 1287;
constexpr int KeepAlive = 1793; // answered at once, outside the queue
constexpr int SdCardType = 16777217;
constexpr int SdCardSpeed = 16777218;
constexpr int UpdateFirmware = 16777219;
constexpr int PhotoCapture = 16777220; // "capture mode;setting"
constexpr int QuickRecordStart = 16777221;
constexpr int QuickRecordPause = 16777222;
constexpr int QuickRecordResume = 16777223;
constexpr int RestartWifi = 16777224;
constexpr int Piv = 16777227;
constexpr int SetCaptureMode = 16777228;
constexpr int EnterIdle = 16777229;
constexpr int LeaveIdle = 16777230;
} // namespace CameraMsg
