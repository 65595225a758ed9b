# ULVO_SANITIZE builds everything with AddressSanitizer and UBSan, for hunting memory faults.
if(ULVO_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()
