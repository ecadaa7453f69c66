unit Nested;

interface

type
T0 = class
  type
  T1 = class
  type
  T2 = class
  type
  T3 = class
  type
  T4 = class
  type
  T5 = class
  type
  T6 = class
  type
  T7 = class
  type
  T8 = class
  type
  T9 = class
  type
  T10 = class
  type
  T11 = class
  type
  T12 = class
  type
  T13 = class
  type
  T14 = class
  type
  T15 = class
  type
  T16 = class
  type
  T17 = class
  type
  T18 = class
  type
  T19 = class
  type
  T20 = class
  type
  T21 = class
  type
  T22 = class
  type
  T23 = class
  type
  T24 = class
  type
  T25 = class
  type
  T26 = class
  type
  T27 = class
  type
  T28 = class
  type
  T29 = class
  type
  T30 = class
  type
  T31 = class
  type
  T32 = class
  type
  T33 = class
  type
  T34 = class
  type
  T35 = class
  type
  T36 = class
  type
  T37 = class
  type
  T38 = class
  type
  T39 = class
  type
  T40 = class
  type
  T41 = class
  type
  T42 = class
  type
  T43 = class
  type
  T44 = class
  type
  T45 = class
  type
  T46 = class
  type
  T47 = class
  type
  T48 = class
  type
  T49 = class
  type
  T50 = class
  type
  T51 = class
  type
  T52 = class
  type
  T53 = class
  type
  T54 = class
  type
  T55 = class
  type
  T56 = class
  type
  T57 = class
  type
  T58 = class
  type
  T59 = class
  type
  T60 = class
  type
  T61 = class
  type
  T62 = class
  type
  T63 = class
  type
  T64 = class
  type
  T65 = class
  type
  T66 = class
  type
  T67 = class
  type
  T68 = class
  type
  T69 = class
  type
  T70 = class
  type
  T71 = class
  type
  T72 = class
  type
  T73 = class
  type
  T74 = class
  type
  T75 = class
  type
  T76 = class
  type
  T77 = class
  type
  T78 = class
  type
  T79 = class
  type
  T80 = class
  type
  T81 = class
  type
  T82 = class
  type
  T83 = class
  type
  T84 = class
  type
  T85 = class
  type
  T86 = class
  type
  T87 = class
  type
  T88 = class
  type
  T89 = class
  type
  T90 = class
  type
  T91 = class
  type
  T92 = class
  type
  T93 = class
  type
  T94 = class
  type
  T95 = class
  type
  T96 = class
  type
  T97 = class
  type
  T98 = class
  type
  T99 = class
  type
  T100 = class
  type
  T101 = class
  type
  T102 = class
  type
  T103 = class
  type
  T104 = class
  type
  T105 = class
  type
  T106 = class
  type
  T107 = class
  type
  T108 = class
  type
  T109 = class
  type
  T110 = class
  type
  T111 = class
  type
  T112 = class
  type
  T113 = class
  type
  T114 = class
  type
  T115 = class
  type
  T116 = class
  type
  T117 = class
  type
  T118 = class
  type
  T119 = class
  type
  T120 = class
  type
  T121 = class
  type
  T122 = class
  type
  T123 = class
  type
  T124 = class
  type
  T125 = class
  type
  T126 = class
  type
  T127 = class
  type
  T128 = class
  type
  T129 = class
  type
  T130 = class
  type
  T131 = class
  type
  T132 = class
  type
  T133 = class
  type
  T134 = class
  type
  T135 = class
  type
  T136 = class
  type
  T137 = class
  type
  T138 = class
  type
  T139 = class
  type
  T140 = class
  type
  T141 = class
  type
  T142 = class
  type
  T143 = class
  type
  T144 = class
  type
  T145 = class
  type
  T146 = class
  type
  T147 = class
  type
  T148 = class
  type
  T149 = class
  type
  T150 = class
  type
  T151 = class
  type
  T152 = class
  type
  T153 = class
  type
  T154 = class
  type
  T155 = class
  type
  T156 = class
  type
  T157 = class
  type
  T158 = class
  type
  T159 = class
  type
  T160 = class
  type
  T161 = class
  type
  T162 = class
  type
  T163 = class
  type
  T164 = class
  type
  T165 = class
  type
  T166 = class
  type
  T167 = class
  type
  T168 = class
  type
  T169 = class
  type
  T170 = class
  type
  T171 = class
  type
  T172 = class
  type
  T173 = class
  type
  T174 = class
  type
  T175 = class
  type
  T176 = class
  type
  T177 = class
  type
  T178 = class
  type
  T179 = class
  type
  T180 = class
  type
  T181 = class
  type
  T182 = class
  type
  T183 = class
  type
  T184 = class
  type
  T185 = class
  type
  T186 = class
  type
  T187 = class
  type
  T188 = class
  type
  T189 = class
  type
  T190 = class
  type
  T191 = class
  type
  T192 = class
  type
  T193 = class
  type
  T194 = class
  type
  T195 = class
  type
  T196 = class
  type
  T197 = class
  type
  T198 = class
  type
  T199 = class
  type
  T200 = class
  type
  T201 = class
  type
  T202 = class
  type
  T203 = class
  type
  T204 = class
  type
  T205 = class
  type
  T206 = class
  type
  T207 = class
  type
  T208 = class
  type
  T209 = class
  type
  T210 = class
  type
  T211 = class
  type
  T212 = class
  type
  T213 = class
  type
  T214 = class
  type
  T215 = class
  type
  T216 = class
  type
  T217 = class
  type
  T218 = class
  type
  T219 = class
  type
  T220 = class
  type
  T221 = class
  type
  T222 = class
  type
  T223 = class
  type
  T224 = class
  type
  T225 = class
  type
  T226 = class
  type
  T227 = class
  type
  T228 = class
  type
  T229 = class
  type
  T230 = class
  type
  T231 = class
  type
  T232 = class
  type
  T233 = class
  type
  T234 = class
  type
  T235 = class
  type
  T236 = class
  type
  T237 = class
  type
  T238 = class
  type
  T239 = class
  type
  T240 = class
  type
  T241 = class
  type
  T242 = class
  type
  T243 = class
  type
  T244 = class
  type
  T245 = class
  type
  T246 = class
  type
  T247 = class
  type
  T248 = class
  type
  T249 = class
  type
  T250 = class
  type
  T251 = class
  type
  T252 = class
  type
  T253 = class
  type
  T254 = class
  type
  T255 = class
  type
  T256 = class
  type
  T257 = class
  type
  T258 = class
  type
  T259 = class
  type
  T260 = class
  type
  T261 = class
  type
  T262 = class
  type
  T263 = class
  type
  T264 = class
  type
  T265 = class
  type
  T266 = class
  type
  T267 = class
  type
  T268 = class
  type
  T269 = class
  type
  T270 = class
  type
  T271 = class
  type
  T272 = class
  type
  T273 = class
  type
  T274 = class
  type
  T275 = class
  type
  T276 = class
  type
  T277 = class
  type
  T278 = class
  type
  T279 = class
  type
  T280 = class
  type
  T281 = class
  type
  T282 = class
  type
  T283 = class
  type
  T284 = class
  type
  T285 = class
  type
  T286 = class
  type
  T287 = class
  type
  T288 = class
  type
  T289 = class
  type
  T290 = class
  type
  T291 = class
  type
  T292 = class
  type
  T293 = class
  type
  T294 = class
  type
  T295 = class
  type
  T296 = class
  type
  T297 = class
  type
  T298 = class
  type
  T299 = class
  type
  T300 = class
  type
  T301 = class
  type
  T302 = class
  type
  T303 = class
  type
  T304 = class
  type
  T305 = class
  type
  T306 = class
  type
  T307 = class
  type
  T308 = class
  type
  T309 = class
  type
  T310 = class
  type
  T311 = class
  type
  T312 = class
  type
  T313 = class
  type
  T314 = class
  type
  T315 = class
  type
  T316 = class
  type
  T317 = class
  type
  T318 = class
  type
  T319 = class
  type
  T320 = class
  type
  T321 = class
  type
  T322 = class
  type
  T323 = class
  type
  T324 = class
  type
  T325 = class
  type
  T326 = class
  type
  T327 = class
  type
  T328 = class
  type
  T329 = class
  type
  T330 = class
  type
  T331 = class
  type
  T332 = class
  type
  T333 = class
  type
  T334 = class
  type
  T335 = class
  type
  T336 = class
  type
  T337 = class
  type
  T338 = class
  type
  T339 = class
  type
  T340 = class
  type
  T341 = class
  type
  T342 = class
  type
  T343 = class
  type
  T344 = class
  type
  T345 = class
  type
  T346 = class
  type
  T347 = class
  type
  T348 = class
  type
  T349 = class
  type
  T350 = class
  type
  T351 = class
  type
  T352 = class
  type
  T353 = class
  type
  T354 = class
  type
  T355 = class
  type
  T356 = class
  type
  T357 = class
  type
  T358 = class
  type
  T359 = class
  type
  T360 = class
  type
  T361 = class
  type
  T362 = class
  type
  T363 = class
  type
  T364 = class
  type
  T365 = class
  type
  T366 = class
  type
  T367 = class
  type
  T368 = class
  type
  T369 = class
  type
  T370 = class
  type
  T371 = class
  type
  T372 = class
  type
  T373 = class
  type
  T374 = class
  type
  T375 = class
  type
  T376 = class
  type
  T377 = class
  type
  T378 = class
  type
  T379 = class
  type
  T380 = class
  type
  T381 = class
  type
  T382 = class
  type
  T383 = class
  type
  T384 = class
  type
  T385 = class
  type
  T386 = class
  type
  T387 = class
  type
  T388 = class
  type
  T389 = class
  type
  T390 = class
  type
  T391 = class
  type
  T392 = class
  type
  T393 = class
  type
  T394 = class
  type
  T395 = class
  type
  T396 = class
  type
  T397 = class
  type
  T398 = class
  type
  T399 = class
  type
  T400 = class
  type
  T401 = class
  type
  T402 = class
  type
  T403 = class
  type
  T404 = class
  type
  T405 = class
  type
  T406 = class
  type
  T407 = class
  type
  T408 = class
  type
  T409 = class
  type
  T410 = class
  type
  T411 = class
  type
  T412 = class
  type
  T413 = class
  type
  T414 = class
  type
  T415 = class
  type
  T416 = class
  type
  T417 = class
  type
  T418 = class
  type
  T419 = class
  type
  T420 = class
  type
  T421 = class
  type
  T422 = class
  type
  T423 = class
  type
  T424 = class
  type
  T425 = class
  type
  T426 = class
  type
  T427 = class
  type
  T428 = class
  type
  T429 = class
  type
  T430 = class
  type
  T431 = class
  type
  T432 = class
  type
  T433 = class
  type
  T434 = class
  type
  T435 = class
  type
  T436 = class
  type
  T437 = class
  type
  T438 = class
  type
  T439 = class
  type
  T440 = class
  type
  T441 = class
  type
  T442 = class
  type
  T443 = class
  type
  T444 = class
  type
  T445 = class
  type
  T446 = class
  type
  T447 = class
  type
  T448 = class
  type
  T449 = class
  type
  T450 = class
  type
  T451 = class
  type
  T452 = class
  type
  T453 = class
  type
  T454 = class
  type
  T455 = class
  type
  T456 = class
  type
  T457 = class
  type
  T458 = class
  type
  T459 = class
  type
  T460 = class
  type
  T461 = class
  type
  T462 = class
  type
  T463 = class
  type
  T464 = class
  type
  T465 = class
  type
  T466 = class
  type
  T467 = class
  type
  T468 = class
  type
  T469 = class
  type
  T470 = class
  type
  T471 = class
  type
  T472 = class
  type
  T473 = class
  type
  T474 = class
  type
  T475 = class
  type
  T476 = class
  type
  T477 = class
  type
  T478 = class
  type
  T479 = class
  type
  T480 = class
  type
  T481 = class
  type
  T482 = class
  type
  T483 = class
  type
  T484 = class
  type
  T485 = class
  type
  T486 = class
  type
  T487 = class
  type
  T488 = class
  type
  T489 = class
  type
  T490 = class
  type
  T491 = class
  type
  T492 = class
  type
  T493 = class
  type
  T494 = class
  type
  T495 = class
  type
  T496 = class
  type
  T497 = class
  type
  T498 = class
  type
  T499 = class
  type
  T500 = class
  type
  T501 = class
  type
  T502 = class
  type
  T503 = class
  type
  T504 = class
  type
  T505 = class
  type
  T506 = class
  type
  T507 = class
  type
  T508 = class
  type
  T509 = class
  type
  T510 = class
  type
  T511 = class
  type
  T512 = class
  type
  T513 = class
  type
  T514 = class
  type
  T515 = class
  type
  T516 = class
  type
  T517 = class
  type
  T518 = class
  type
  T519 = class
  type
  T520 = class
  type
  T521 = class
  type
  T522 = class
  type
  T523 = class
  type
  T524 = class
  type
  T525 = class
  type
  T526 = class
  type
  T527 = class
  type
  T528 = class
  type
  T529 = class
  type
  T530 = class
  type
  T531 = class
  type
  T532 = class
  type
  T533 = class
  type
  T534 = class
  type
  T535 = class
  type
  T536 = class
  type
  T537 = class
  type
  T538 = class
  type
  T539 = class
  type
  T540 = class
  type
  T541 = class
  type
  T542 = class
  type
  T543 = class
  type
  T544 = class
  type
  T545 = class
  type
  T546 = class
  type
  T547 = class
  type
  T548 = class
  type
  T549 = class
  type
  T550 = class
  type
  T551 = class
  type
  T552 = class
  type
  T553 = class
  type
  T554 = class
  type
  T555 = class
  type
  T556 = class
  type
  T557 = class
  type
  T558 = class
  type
  T559 = class
  type
  T560 = class
  type
  T561 = class
  type
  T562 = class
  type
  T563 = class
  type
  T564 = class
  type
  T565 = class
  type
  T566 = class
  type
  T567 = class
  type
  T568 = class
  type
  T569 = class
  type
  T570 = class
  type
  T571 = class
  type
  T572 = class
  type
  T573 = class
  type
  T574 = class
  type
  T575 = class
  type
  T576 = class
  type
  T577 = class
  type
  T578 = class
  type
  T579 = class
  type
  T580 = class
  type
  T581 = class
  type
  T582 = class
  type
  T583 = class
  type
  T584 = class
  type
  T585 = class
  type
  T586 = class
  type
  T587 = class
  type
  T588 = class
  type
  T589 = class
  type
  T590 = class
  type
  T591 = class
  type
  T592 = class
  type
  T593 = class
  type
  T594 = class
  type
  T595 = class
  type
  T596 = class
  type
  T597 = class
  type
  T598 = class
  type
  T599 = class
    F: Integer;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;
  end;

implementation

end.
