-- wrk: the panel's favourites-list request, a bodiless POST with its query in the URL.
wrk.method = "POST"
wrk.headers["Content-Type"] = "application/x-www-form-urlencoded"
wrk.headers["Content-Length"] = "0"

local non200 = 0
response = function(status, headers, body)
  if status ~= 200 or not string.find(body, "<favorites ", 1, true) then
    non200 = non200 + 1
  end
end

done = function(summary, latency, requests)
  io.write(string.format("wrong_replies=%d\n", non200))
end
