-- Prints the folders that Ardour searches for LXVST plug-ins, separated by colons.
print (ARDOUR.config ():get_plugin_path_lxvst ())
