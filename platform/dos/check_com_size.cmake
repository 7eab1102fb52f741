# A .COM image and its stack share one 64 KB segment with the PSP; the
# linker script checks the whole, this the file and the size goal.
file(SIZE ${IMAGE} size)
get_filename_component(name ${IMAGE} NAME)
math(EXPR limit "65536 - 256")
if(size GREATER limit)
  file(REMOVE ${IMAGE})
  message(FATAL_ERROR "${name} is ${size} bytes: over the 64 KB of a .COM file")
endif()
if(size GREATER 32768)
  message(WARNING "${name} is ${size} bytes: over the 32 KB goal")
endif()
message(STATUS "${name}: ${size} bytes")
