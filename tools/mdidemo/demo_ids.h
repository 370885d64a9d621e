// Ids shared by the MDI demo and its resource script.
#pragma once

#define IDR_MAINFRAME 128
#define IDR_NOTETYPE 129
#define IDR_WAVETYPE 130
#define ID_WAVE_DENSER 32771
#define ID_WAVE_GRID 32772
