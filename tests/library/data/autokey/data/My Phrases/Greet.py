keyboard.send_keys("hello")
