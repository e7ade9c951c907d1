#pragma once

// The short warning sound of the desktop (a refused key, for example).
void PlatformBeep();
