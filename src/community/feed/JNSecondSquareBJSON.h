#pragma once

#include <QObject>
#include <QString>
#include <functional>
#include <memory>

class JNSecondSquareBProperties;

// The page request of the category lists: one GET of the page address, a
// "text/html" JSON object reply mapped onto the page model.
class JNSecondSquareBJSON
{
public:
    // model is null exactly when the request failed; error then says why.
    using Block = std::function<void(std::shared_ptr<JNSecondSquareBProperties> model, const QString &error)>;

    // The block runs once on the main thread, not at all once context is gone.
    static void loadDataWithURLStringWithBlock(const QString &urlString, QObject *context, Block block);
};
