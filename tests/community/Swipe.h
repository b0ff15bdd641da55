#pragma once

// swipe(), a finger's drag, is shared by every test folder.
#include "TestEnv.h"
