#include "SecretStore.h"
#include "TestEnv.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

// The program starts without the keyring's library; the first store loads it.
// Without its module nothing secret is found or kept, and every answer still
// comes later, as the keyring's do.
TEST(SecretStore, TheKeyringLoadsWithTheFirstStoreAndWithoutItNothingIsKept)
{
    EXPECT_FALSE(isLibraryMapped("libqt6keychain")) << "the program itself does not bring the keyring";
    {
        QTemporaryDir empty;
        ScopedEnv modules("ZORVIK_PLUGIN_DIR", empty.path());
        const std::unique_ptr<SecretStore> none = SecretStore::keyring();
        ASSERT_TRUE(none);
        EXPECT_FALSE(isLibraryMapped("libqt6keychain"));
        QObject context;
        int answers = 0;
        bool found = true, written = true, removed = false;
        none->read(QStringLiteral("token"), &context, [&](bool f, const QString &) { found = f, ++answers; });
        none->write(QStringLiteral("token"), QStringLiteral("t"), &context, [&](bool ok) { written = ok, ++answers; });
        none->remove(QStringLiteral("token"), &context, [&](bool ok) { removed = ok, ++answers; });
        EXPECT_EQ(answers, 0) << "never inside the call";
        ASSERT_TRUE(waitUntil([&] { return answers == 3; }));
        EXPECT_FALSE(found);
        EXPECT_FALSE(written);
        EXPECT_TRUE(removed) << "nothing is there to remove";
    }
    const std::unique_ptr<SecretStore> keyring = SecretStore::keyring();
    ASSERT_TRUE(keyring);
    EXPECT_TRUE(isLibraryMapped("libqt6keychain")) << "the module is built beside the tests";
}
