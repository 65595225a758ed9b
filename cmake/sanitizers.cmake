# ULVO_SANITIZE builds everything with AddressSanitizer and UBSan, for hunting memory faults; a
# finding of either ends the program, so the test that ran into it fails.
if(ULVO_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()
