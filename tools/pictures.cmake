# The picture tool vorpic: draws the test's and the skill builder's figures
# from the data of their passages and the logo, writes them as graph and logo files, and shows any
# picture file with the labels the programs write over it as a PNG.
set(VORPIC_DIR ${CMAKE_CURRENT_LIST_DIR})
add_library(vorpicture STATIC
  ${VORPIC_DIR}/cga.cpp ${VORPIC_DIR}/png.cpp ${VORPIC_DIR}/figures.cpp ${VORPIC_DIR}/skill_figures.cpp
  ${VORPIC_DIR}/source_text.cpp
  ${VORPIC_DIR}/../platform/font8x8.cpp ${VORPIC_DIR}/../present/graph_labels.cpp)
target_include_directories(vorpicture PUBLIC ${VORPIC_DIR}/..)
target_link_libraries(vorpicture PUBLIC ZLIB::ZLIB)
add_executable(vorpic ${VORPIC_DIR}/vorpic.cpp)
target_link_libraries(vorpic vorpicture)

# The shipped pictures are what vorpic draws from today's sources, and the
# figures agree with what their passages say.
add_test(NAME pictures_current COMMAND vorpic check ${VORPIC_DIR}/../content)
add_test(NAME pictures_report COMMAND vorpic report --source ${VORPIC_DIR}/../content/src)

# make pictures: draws the shipped pictures again.
add_custom_target(pictures
  COMMAND vorpic figure 1 content/vors01.g2
  COMMAND vorpic figure 2 content/vors02.g2
  COMMAND vorpic figure 3 content/vors03.g2
  COMMAND vorpic skill-figure 1 content/vorss01.g1
  COMMAND vorpic skill-figure 2 content/vorss02.g1
  COMMAND vorpic skill-figure 3 content/vorss03.g1
  COMMAND vorpic skill-figure 4 content/vorss04.g1
  COMMAND vorpic skill-figure 5 content/vorss05.g1
  COMMAND vorpic logo content/vorlogo.pic
  WORKING_DIRECTORY ${VORPIC_DIR}/..
  VERBATIM)
add_dependencies(pictures vorpic)

if(GTest_FOUND)
  add_executable(vorpic_test ${VORPIC_DIR}/vorpic_test.cpp ${VORPIC_DIR}/skill_figures_test.cpp)
  target_link_libraries(vorpic_test vorpicture GTest::gtest GTest::gtest_main)
  gtest_discover_tests(vorpic_test TEST_PREFIX "vorpic_test." DISCOVERY_TIMEOUT 30 NO_PRETTY_VALUES)
endif()
