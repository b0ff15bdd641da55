#include "MediaPlayer.h"

MediaPlayer::MediaPlayer(QWidget *parent) : JNFatherViewController(parent)
{
    setObjectName(QStringLiteral("mediaPlayer"));
}
