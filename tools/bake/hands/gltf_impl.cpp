// tinygltf's implementation for the baker. The engine compiles the same header with the same
// switches in its own library; a program that links both takes whichever comes first, and the
// two are the same code. Images are never written (the hands use material colours).
#define TINYGLTF_IMPLEMENTATION
#define TINYGLTF_NO_STB_IMAGE
#define TINYGLTF_NO_STB_IMAGE_WRITE
#define TINYGLTF_NO_EXTERNAL_IMAGE
#include <tiny_gltf.h>
