#pragma once

#include <QString>
#include <functional>

// What the camera link needs from neighbours that are built elsewhere: the
// cache clean-up run at session start and stop, and the store of the camera's
// current settings. The owners install their real operations at start-up; the
// defaults keep the link usable on its own (clear the shared disk cache; an
// in-memory settings map).
namespace CameraLinkHooks {
using CleanUp = std::function<void()>;
using SettingGetter = std::function<QString(const QString &name)>;
using SettingSetter = std::function<void(const QString &name, const QString &value)>;

void setCacheCleanUp(CleanUp cleanUp);
void setSettingsStore(SettingGetter getter, SettingSetter setter);
// Back to the defaults (tests).
void resetToDefaults();

void cleanCachesDirIfNeed();
QString settingValue(const QString &name);
void setSettingValue(const QString &name, const QString &value);
} // namespace CameraLinkHooks
