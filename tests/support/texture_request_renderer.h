#pragma once

#include <string>
#include <vector>

#include "files/fshell.h"
#include "render/headless_renderer.h"
#include "scene/flare_params.h"

// A headless renderer that notes what each texture is made with: "file [alpha=name [inverted]]
// mip=1 filt=1 hq=0" for images, the parameter record for flare pictures.
class texture_request_renderer_c : public headless_renderer_c {
public:
  texture_c *CreateTexture(const ifsfile_c &file, const char *alpha_name, bool alpha_inverted,
                           bool mipmapping, bool filtering, bool high_quality) override {
    std::string request = file.GetPath();
    if (alpha_name)
      request += std::string(" alpha=") + alpha_name + (alpha_inverted ? " inverted" : "");
    request += std::string(" mip=") + (mipmapping ? "1" : "0") +
               " filt=" + (filtering ? "1" : "0") + " hq=" + (high_quality ? "1" : "0");
    requests.push_back(request);
    return headless_renderer_c::CreateTexture(file, alpha_name, alpha_inverted, mipmapping,
                                              filtering, high_quality);
  }
  texture_c *CreateFlareTexture(const flare_params_c &params) override {
    flares.push_back(params);
    return headless_renderer_c::CreateFlareTexture(params);
  }
  std::vector<std::string> requests;
  std::vector<flare_params_c> flares;
};
