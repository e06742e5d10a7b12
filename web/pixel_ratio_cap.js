// SDL sizes the canvas's backing store as its CSS size times the device pixel ratio. Phones
// report 2.5 to 4, where a full-resolution frame costs more fill than many of them can give at
// 60 frames a second; the page names the highest ratio it draws at (Module.eggspireMaxPixelRatio)
// and the browser scales the picture up from there.
mergeInto(LibraryManager.library, {
  emscripten_get_device_pixel_ratio: function () {
    var ratio = (typeof devicePixelRatio == 'number' && devicePixelRatio) || 1.0;
    var cap = Module['eggspireMaxPixelRatio'];
    return typeof cap == 'number' && cap > 0 ? Math.min(ratio, cap) : ratio;
  },
});
