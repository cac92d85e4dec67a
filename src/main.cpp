#include <cstdio>

int main() {
    std::printf("Orvane %s\n", ORVANE_VERSION);
    return 0;
}
