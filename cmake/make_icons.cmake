# Makes the program's icon at build time from the first frame of the animation,
# as the just-built selvane-render paints it: a square about the galaxy, cut
# out of the frame and scaled to each icon size of the hicolor theme.
#
# Run as: cmake -DRENDER=... -DOUT_DIR=... -DSIZES=16;32;... -DPNGTOPAM=...
#   -DPAMCUT=... -DPAMSCALE=... -DPNMTOPNG=... -P make_icons.cmake
# Writes OUT_DIR/hicolor/<N>x<N>/apps/selvane.png for each size N.

foreach(var RENDER OUT_DIR SIZES PNGTOPAM PAMCUT PAMSCALE PNMTOPNG)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "make_icons.cmake: ${var} is not set")
  endif()
endforeach()

# The disc spans about 130 by 90 pixels about the centre of the 400 by 400
# client area; a 140 pixel square there holds all of it with a rim of stars.
set(CropLeft 130)
set(CropTop 130)
set(CropSide 140)

set(frame_dir "${OUT_DIR}/frame")
file(REMOVE_RECURSE "${frame_dir}")
execute_process(COMMAND "${RENDER}" --at 0 --png "${frame_dir}"
  OUTPUT_QUIET RESULT_VARIABLE status)
set(frame "${frame_dir}/frame-00000.png")
if(NOT status EQUAL 0 OR NOT EXISTS "${frame}")
  message(FATAL_ERROR "selvane-render could not make the icon's frame (status ${status})")
endif()

foreach(size IN LISTS SIZES)
  set(dir "${OUT_DIR}/hicolor/${size}x${size}/apps")
  file(MAKE_DIRECTORY "${dir}")
  # Scaling mixes whole pixels by their covered areas, so small sizes keep
  # the core's glow and the stars dim rather than vanish or turn into hard dots.
  execute_process(
    COMMAND "${PNGTOPAM}" "${frame}"
    COMMAND "${PAMCUT}" -left ${CropLeft} -top ${CropTop} -width ${CropSide} -height ${CropSide}
    COMMAND "${PAMSCALE}" -width ${size} -height ${size}
    COMMAND "${PNMTOPNG}" -compression=9
    OUTPUT_FILE "${dir}/selvane.png.part"
    RESULTS_VARIABLE statuses
    ERROR_VARIABLE errors)
  foreach(s IN LISTS statuses)
    if(NOT s EQUAL 0)
      message(FATAL_ERROR "making the ${size}x${size} icon failed (${statuses}): ${errors}")
    endif()
  endforeach()
  file(RENAME "${dir}/selvane.png.part" "${dir}/selvane.png")
endforeach()
file(REMOVE_RECURSE "${frame_dir}")
