// The peer of the window start-up benchmark: a bare SDL2 program that opens
// a window of the given size and presents one cleared frame, with OpenGL or
// through the window surface, then prints the monotonic clock (in
// nanoseconds, as the program's driver does) and ends.
//
//   BareSdlFrame WIDTH HEIGHT gl|software

#include <SDL2/SDL.h>
#include <SDL2/SDL_opengl.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

int main(int argc, char** argv) {
    if (argc != 4) return 3;
    const int width = std::atoi(argv[1]), height = std::atoi(argv[2]);
    const bool gl = std::strcmp(argv[3], "gl") == 0;
    if (SDL_Init(SDL_INIT_VIDEO) != 0) return 1;
    SDL_Window* window = SDL_CreateWindow("bare", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width,
                                          height, SDL_WINDOW_SHOWN | (gl ? SDL_WINDOW_OPENGL : 0));
    if (!window) return 1;
    if (gl) {
        SDL_GLContext context = SDL_GL_CreateContext(window);
        if (!context) return 1;
        glClearColor(0.2f, 0.2f, 0.25f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        SDL_GL_SwapWindow(window);
        glFinish();
    } else {
        SDL_Surface* surface = SDL_GetWindowSurface(window);
        if (!surface) return 1;
        SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 50, 50, 64));
        SDL_UpdateWindowSurface(window);
    }
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    std::printf("%lld\n", (long long)std::chrono::duration_cast<std::chrono::nanoseconds>(now).count());
    std::fflush(stdout);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}
