// ConvaroE / ConvaroJ: converts a data file as a conversion request says.
//   ConvaroE <request.ini>
#include "ConvaroApp.h"

int main(int argc, char** argv) {
    return RunConvaro(argc, argv);
}
