#pragma once

#include <QObject>
#include <QString>
#include <functional>
#include <memory>

class JNHotPhotosProperties;

// The page request of the hot photos: one GET of the page address, a
// "text/html" JSON object reply mapped onto the page model.
class JNHotPhotosJSON
{
public:
    // model is null exactly when the request failed; error then says why.
    using Block = std::function<void(std::shared_ptr<JNHotPhotosProperties> model, const QString &error)>;

    // The block runs once on the main thread, not at all once context is gone.
    static void loadDataWithURLStringBlock(const QString &urlString, QObject *context, Block block);
};
